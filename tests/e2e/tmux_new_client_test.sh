#!/bin/sh
# A new accountant's first client in a real terminal (tmux, 80x25), the clock
# at 20/05/2013 (faketime): the identification (phone, e-mail), an income, a
# dependent, school and medical payments typed with Enter then F7, the
# result, save, reopen, send, a late DARF, the register, a backup on A:.
# Each step looks for what once got in the way: a key that did nothing, a
# box over the figures, a silent ending, another terminal's print file.
# Skipped without faketime.  Usage: tmux_new_client_test.sh /path/to/korvex
set -u
KORVEX=$1
command -v faketime >/dev/null 2>&1 || { echo "skipped: faketime is not installed"; exit 0; }
SOCK_NAME=korvex-newclient
. "$(dirname "$0")/tmux_lib.sh"
PANE=one
PROG="$WORK/prog"
mkdir -p "$WORK/a" "$WORK/rfb"
"$KORVEX" demo-folder "$PROG" >/dev/null || { echo "FAIL: demo-folder"; exit 1; }
printf 'ANOMES,TJM\n201304,0.61\n' >"$WORK/selic.csv"
"$KORVEX" ref import UFIRM "$WORK/selic.csv" --dir "$PROG" >/dev/null 2>&1 || { echo "FAIL: SELIC import"; exit 1; }
cat >"$WORK/one.sh" <<EOS
exec env TERM=xterm-256color LANG=C.UTF-8 KVHOME="$PROG" TERMINAL=1 KORVEX_DRIVE_A="$WORK/a" \
  ASAN_OPTIONS=verify_asan_link_order=0 faketime '2013-05-20 10:00:00' "$KORVEX"
EOS
$T new-session -d -s one -x 80 -y 25 "cd '$WORK'; sh '$WORK/one.sh'; echo EXIT=\$?; sleep 600"
wait_for "Declaração" || fail "the menu did not appear"

cursor() { $T display -p -t "$PANE" '#{cursor_x},#{cursor_y}'; }
# to_field X,Y: Enter until the cursor stands at column X of row Y.
to_field() {
  i=0
  while [ "$(cursor)" != "$1" ] && [ $i -lt 30 ]; do keys Enter; i=$((i + 1)); done
  [ "$(cursor)" = "$1" ] || fail "the field at $1 was not reached"
}

# ---- The identification of a new client ---------------------------------------------
open_new_client 11144477735
keys N
keys "MARIA NOVA CLIENTE" Enter
keys 01011970
wait_for "01/01/1970" || fail "the birth date was not typed"
to_field 28,14
keys 11 Enter 33334444 Enter
wait_for " 3333-4444" || fail "an 8-digit phone is not kept right-aligned"
to_field 29,15
keys "maria@exemplo.com.br" Enter

# ---- An income, a dependent, school and medical payments --------------------------------
keys F1
wait_for "Fonte pagadora" || fail "F1 did not show the income list"
keys "ACME LTDA" Enter 96000 Enter Right 15000 Enter
wait_for "15.000,00" || fail "the tax withheld is not shown"
keys F4
wait_for "RELAÇÃO DOS DEPENDENTES" || fail "F4 did not show the dependents"
keys "JOAO NOVO CLIENTE" Enter 21
wait_for "até 21 anos" || fail "code 21 is not named"
keys Enter 10102005 Enter Enter
wait_for "10/10/2005" || fail "the dependent's birth date is not shown"
keys Tab
keys Tab
wait_for "PAGAMENTOS E DOAÇÕES" || fail "Tab twice did not reach the payments"
# The school of the new dependent: its number is known at once.
keys "ESCOLA ABC" Enter 01
wait_for "Instrução no Brasil" || fail "code 01 is not named"
keys Enter 1
wait_for "Informe o Nro do Dependente" || fail "the notice about the person number"
keys Enter Enter
keys 11222333000181 Enter
keys 4000 Enter
wait_for "4.000,00" || fail "the school payment is not shown"
$T capture-pane -p -t "$PANE" | grep -q "Não existe dependente" && fail "the new dependent was not known"
keys Escape Down Left Left Left Left Left Left
keys "DR MEDICO" Enter 10
wait_for "Médicos no Brasil" || fail "code 10 is not named"
keys Enter Enter
wait_for "Informe o Nro do Dependente" || fail "the notice about the person number, again"
keys Enter Enter 52998224725 Enter
keys 2000 Enter
wait_for "2.000,00" || fail "the medical payment is not shown"
# The next row's cell is open: F7 acts at once.
keys F7
wait_for "Declaração Simplificada" || fail "F7 from an open cell did not show the result"
wait_for "1.677,59" || fail "the simplified refund is not 1.677,59"
keys Escape

# ---- Save, reopen: everything typed is there ------------------------------------------------
keys M-f
wait_for "Termina  a  Declaração ?" || fail "Alt+F did not ask"
keys s
wait_for "F1 Nome F2 CPF F3 Stat" || fail "not back at the prompt after saving"
keys 11144477735
wait_for "P.Jur" || fail "the contributor did not open again"
wait_for "MARIA NOVA CLIENTE" || fail "the contributor window does not name the client"
$T capture-pane -p -t "$PANE" | grep -q "Criando os dados\|Reprocessando os dados" &&
  fail "the contributor window still says it is loading"
keys F6
wait_for "maria@exemplo.com.br" || fail "the e-mail was not kept"
wait_for " 3333-4444" || fail "the phone was not kept"
keys F4
wait_for "JOAO NOVO CLIENTE" || fail "the dependent was not kept"
keys Escape
keys M-f
wait_for "Termina  a  Declaração ?" || fail "Alt+F did not ask again"
keys s
wait_for "F1 Nome F2 CPF F3 Stat" || fail "not back at the prompt after the second save"
keys Escape

# ---- Send it: the folder set, the missing identification named --------------------------
keys M-e
keys l
wait_for "Pasta do programa IRPF da Receita" || fail "item 67 did not ask for the folder"
keys Home C-y "$WORK/rfb" Enter
wait_gone "Pasta do programa IRPF da Receita" || fail "item 67 did not end"
keys M-e
keys s
wait_for "Evite o envio" || fail "item 63 did not warn"
keys Enter
wait_for "F1 Nome F2 CPF F3 Stat" || fail "no CPF prompt to send"
keys 11144477735
wait_for "Em branco: município" || fail "the blank municipality was not named before sending"
keys s
wait_for "A declaração foi transferida para o programa da receita!" || fail "the declaration was not sent"
keys Enter
[ -f "$WORK/rfb/11144477735/11144477735.xml" ] || fail "no document sent"

# ---- A late DARF of a client with tax to pay: quota 1 (due 30/04) paid on 31/05 -------------
keys M-o
keys 1
keys Home Down Down Down Down Enter
wait_for "1-Darfes" || fail "Darfes was not chosen"
keys 4
keys Home Enter
wait_for "4-Individual" || fail "Individual was not chosen"
keys Escape
keys M-i
keys i
wait_for "F1 Nome F2 CPF" || fail "no CPF prompt for the DARF"
keys 22550916905
wait_for "Código do DARF" || fail "the DARF kinds did not open"
keys Enter
wait_for "Várias" || fail "one or several was not asked"
keys Enter
wait_for "Quota ou mês Inicial" || fail "the quota was not asked"
keys 1
wait_for "07-Valor do principal" || fail "the DARF's values are not shown"
keys Enter 31052013
# Late: the next business day after the due date can be typed (1 May a holiday).
wait_for "Prim. dia útil após Vcto" || fail "the next business day is not shown"
keys Home 02052013 Enter
wait_for "Confirma a alteração ?" || fail "Confirma was not asked"
wait_for "02/05/2013" || fail "the next business day typed is not shown"
# The question stands below the values it confirms.
wait_for "10-Valor Total" || fail "the question covers the total"
wait_for "09-Valor dos juros" || fail "the question covers the interest"
keys S
wait_for "Página 1 de 1" || fail "no preview of the DARF"
keys Escape
wait_for "O arquivo PDF ficou em" || fail "the PDF was not named"
keys Enter
wait_for "Outro tipo de DARF? (S/N)" || fail "another kind was not offered"
keys N
grep -q "Pagto. da quota 1 de 3 do IRPF/2013" "$PROG/NAO-DOS01.TXT" || fail "the slip is not in this terminal's print file"
[ -f "$PROG/NAO-DOS.TXT" ] && fail "a print file shared by every terminal was written"

# ---- The register of the new client ----------------------------------------------------------
keys M-o
keys 1
keys Home Down Down Down Down Down Down Down Down Down Down Down Enter
wait_for "1-Cadastro" || fail "Cadastro was not chosen"
keys 2
keys Down Enter
wait_for "2-Folha avulsa" || fail "the sheet was not chosen"
keys Escape
keys M-i
keys i
wait_for "F1 Nome F2 CPF" || fail "no CPF prompt for the register"
keys 11144477735
wait_for "Cadastro completo" || fail "summary or complete was not asked"
keys 2
wait_for "Página 1 de" || fail "no preview of the register"
wait_for "MARIA NOVA CLIENTE" || fail "the register does not show the client"
$T capture-pane -p -t "$PANE" | grep -q '[*][*][*][*]' && fail "an amount shown as asterisks"
keys I
wait_for "Somente o PDF" || fail "no queue choice"
keys Enter
wait_for "NAO-DOS01.PDF" || fail "the register's PDF was not named"
keys Enter

# ---- A backup on A: that says what it did ------------------------------------------------------
keys M-b
keys c
wait_for "Informe a letra do Drive" || fail "the drive was not asked"
keys a
wait_for "$PROG" || fail "the folder was not offered"
keys Enter
wait_for "1 pasta compactada em A:" || fail "the backup did not say what it did"
keys Enter
[ -f "$WORK/a$PROG/IMPZIP13.zip" ] || fail "no archive on A:"
keys M-r
wait_for "Confirma saída do programa?" || fail "no exit question"
keys s
wait_for "EXIT=0" || fail "the program did not end cleanly"
[ $FAILED -eq 0 ] && echo "tmux new client test: identification, income, dependent, payments, result, save, reopen, send, DARF, register, backup: all checks passed"
exit $FAILED
