#!/bin/sh
# End-to-end test of a declaration session in a real terminal (tmux, 80x25):
# a wrong CPF refused, a new contributor included and opened on the
# identification pull-down, its screen shown and left with Esc, Alt+F and
# "Sim" saving back to the prompt, F2 listing the contributor.  Then two
# terminals on one contributor: the question names the other terminal; once
# that one is killed, the question says it is not running; restarted, it
# recovers its session with F4.
# Usage: tmux_declaration_test.sh /path/to/korvex
set -u
KORVEX=$1
SOCK_NAME=korvex-decl
. "$(dirname "$0")/tmux_lib.sh"
mkdir -p "$WORK/prog"

start() {
  PANE=$1
  cat >"$WORK/$1.sh" <<EOS
echo \$\$ >"$WORK/$1.pid"
exec env TERM=xterm-256color LANG=C.UTF-8 KVHOME="$WORK/prog" ${2:-} "$KORVEX"
EOS
  $T new-session -d -s "$1" -x 80 -y 25 "cd '$WORK'; sh '$WORK/$1.sh'; echo EXIT=\$?; stty -a; sleep 600"
  wait_for "Declaração" || fail "$1: the menu did not appear"
}

# ---- One terminal: the prompt, a new contributor, a screen, saving -------------
start one TERMINAL=1
keys Enter
wait_for "F1 Nome F2 CPF F3 Stat" || fail "one: no CPF prompt"
keys 11144477736
wait_for "O dígito correto deve ser:35" || fail "one: -36 not refused with 35"
keys Enter
keys 11144477735
wait_for "Inclui?" || fail "one: no inclusion question"
keys s
wait_for "Identificação   F6" || fail "one: the menu did not open on Identif."
row 24 | grep -q "Identificação" || fail "one: help line of Identificação"
keys Enter
wait_for "Tem Atividade Rural" || fail "one: the identification screen did not open"
keys Escape
wait_gone "Tem Atividade Rural" || fail "one: Esc did not leave the screen"
keys M-f
wait_for "Termina  a  Declaração ?" || fail "one: Alt+F did not ask"
keys s
wait_for "F1 Nome F2 CPF F3 Stat" || fail "one: not back at the prompt after saving"
keys F2
wait_for "111.444.777-35" || fail "one: F2 does not list the contributor"
keys Escape
keys Escape
wait_gone "F1 Nome F2 CPF F3 Stat" || fail "one: Esc did not end the session"

# ---- Terminal 01 opens the contributor; terminal 02 is warned ----------------------
keys Enter
wait_for "F1 Nome F2 CPF F3 Stat" || fail "one: no prompt again"
keys 11144477735
wait_for "P.Jur" || fail "one: the contributor did not open"
start two TERMINAL=2
keys Enter
wait_for "F1 Nome F2 CPF F3 Stat" || fail "two: no CPF prompt"
keys 11144477735
wait_for "esta aberto no terminal 01" || fail "two: the question does not name terminal 01"
keys n
# Terminal 01 dies; the question then says it is not running.
kill -9 "$(cat "$WORK/one.pid")"
sleep 0.5
keys 11144477735
wait_for "ficou aberta no terminal 01" || fail "two: the question after the crash"
wait_for "que não está em uso (saída anormal)." || fail "two: not running not said"
keys n
keys Escape
keys M-r
wait_for "Confirma saída do programa?" || fail "two: no exit question"
keys s
sane

# ---- Terminal 01 again: F4 recovers its session ------------------------------------
$T kill-session -t one
start one TERMINAL=1
keys Enter
wait_for "F1 Nome F2 CPF F3 Stat" || fail "one again: no prompt"
keys F4
wait_for "P.Jur" || fail "one again: F4 did not recover the session"
keys M-f
wait_for "Termina  a  Declaração ?" || fail "one again: Alt+F did not ask"
keys s
wait_for "F1 Nome F2 CPF F3 Stat" || fail "one again: not back at the prompt"
keys Escape
keys M-r
wait_for "Confirma saída do programa?" || fail "one again: no exit question"
keys s
sane
for t in IMP0913.DBF IMP0113.DBF IMP0413.DBF; do
  "$KORVEX" dbf "$WORK/prog/$t" --check >/dev/null 2>&1 || fail "$t does not pass the check"
done

[ $FAILED -eq 0 ] && echo "tmux declaration test: all checks passed"
exit $FAILED
