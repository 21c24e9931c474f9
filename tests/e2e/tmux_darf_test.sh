#!/bin/sh
# DARFs from the menu in a real terminal (tmux, 80x25) on the demo office,
# the clock at 20/05/2013 (faketime): quota 2 of a contributor printed with
# its 1 % into the "NAO DOS" file; "Cadastro SELIC" adds May, and a June
# payment then carries it; a month lacking shows its warning and no interest.
# Skipped without faketime.  Usage: tmux_darf_test.sh /path/to/korvex
set -u
KORVEX=$1
command -v faketime >/dev/null 2>&1 || { echo "skipped: faketime is not installed"; exit 0; }
SOCK_NAME=korvex-darf
. "$(dirname "$0")/tmux_lib.sh"
PANE=one
"$KORVEX" demo-folder "$WORK/prog" >/dev/null || { echo "FAIL: demo-folder"; exit 1; }
printf 'ANOMES,TJM\n201304,0.61\n' >"$WORK/selic.csv"
"$KORVEX" ref import UFIRM "$WORK/selic.csv" --dir "$WORK/prog" >/dev/null 2>&1 || { echo "FAIL: SELIC import"; exit 1; }
cat >"$WORK/one.sh" <<EOS
exec env TERM=xterm-256color LANG=C.UTF-8 KVHOME="$WORK/prog" TERMINAL=1 ASAN_OPTIONS=verify_asan_link_order=0 \
  faketime '2013-05-20 10:00:00' "$KORVEX"
EOS
$T new-session -d -s one -x 80 -y 25 "cd '$WORK'; sh '$WORK/one.sh'; echo EXIT=\$?; sleep 600"
wait_for "Declaração" || fail "the menu did not appear"
PROG="$WORK/prog"
# "Darfes" for one contributor.
keys M-o
keys 1
keys Home Down Down Down Down Enter
wait_for "1-Darfes" || fail "Darfes was not chosen"
keys 4
keys Home Enter
wait_for "4-Individual" || fail "Individual was not chosen"
keys Escape
# Quota 2 of CARLA paid on 31/05/2013 (the date proposed): 1 %.
dialog() {  # quota, payment date ("" keeps the one proposed)
  keys M-i
  keys i
  wait_for "F1 Nome F2 CPF" || fail "no CPF prompt"
  keys 22550916905
  wait_for "Código do DARF" || fail "the DARF kinds did not open"
  keys Enter
  wait_for "Várias" || fail "one or several was not asked"
  keys Enter
  wait_for "Quota ou mês Inicial" || fail "the quota was not asked"
  keys "$1"
  wait_for "07-Valor do principal" || fail "the DARF's values are not shown"
  keys Enter
  # A late payment (a date given here) asks the next business day too: kept.
  if [ -n "$2" ]; then keys "$2" Enter; else keys Enter; fi
  wait_for "Confirma a alteração ?" || fail "Confirma was not asked"
}
# "Não" at Confirma shows the values (the box no longer covers them) and asks again.
reveal() {
  keys N
  wait_for "Quota ou mês Inicial" || fail "Não did not ask again"
}
dialog 2 ""
reveal
wait_for "Data Pgto.: 31/05/2013" || fail "the payment date proposed"
wait_for " 1,00%" || fail "quota 2 in May does not carry 1 %"
keys 2
wait_for "07-Valor do principal" || fail "the values again"
keys Enter Enter
wait_for "Confirma a alteração ?" || fail "Confirma again"
keys S
wait_for "Página 1 de 1" || fail "no preview of the DARF"
keys Escape
wait_for "O arquivo PDF ficou em" || fail "the PDF was not named"
keys Enter
wait_for "Outro tipo de DARF? (S/N)" || fail "another kind was not offered"
keys N
grep -q "Pagto. da quota 2 de 3 do IRPF/2013" "$PROG/NAO-DOS01.TXT" || fail "the slip is not in the NAO DOS file"
grep -q "83,47" "$PROG/NAO-DOS01.TXT" || fail "the slip's interest (1 % of 8.347,98)"
# "Cadastro SELIC": May at 0,60.
keys M-p
keys S
wait_for "Maio" || fail "the SELIC window did not propose May"
keys Enter Enter "0,60"
wait_for "Confirma a alteração ?" || fail "the SELIC month was not confirmed"
keys S
"$KORVEX" dbf "$PROG/UFIRM.DBF" 2>/dev/null | grep -q "201305	0.60" || fail "May was not stored"
keys Escape
# Paid on 14/06/2013: 1 % plus May.
dialog 2 14062013
reveal
wait_for " 1,60%" || fail "a June payment does not carry May's rate"
keys 2
wait_for "07-Valor do principal" || fail "the values again"
keys Enter Enter Enter
wait_for "Confirma a alteração ?" || fail "Confirma again"
keys I
wait_for "Código do DARF" || fail "Ignore did not go back to the kinds"
keys Escape
# Paid on 15/07/2013: June lacks its rate.
dialog 2 15072013
reveal
wait_for "Falta a Selic de 06/2013" || fail "the lacking month was not named"
keys Escape
[ $FAILED -eq 0 ] && echo "PASS"
exit $FAILED
