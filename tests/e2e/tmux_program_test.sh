#!/bin/sh
# End-to-end test of the program as a user starts it: `korvex` on an empty
# program folder in a detached tmux pane of 80x25.  It shows the background
# screen and the main menu bar; Alt+R asks before leaving and "Sim" ends it
# with the terminal restored; a second copy with the same terminal number on
# the same folder is refused while the first goes on; SIGTERM and hang-up
# end it with its tables closed and readable, and the terminal restored.
# Usage: tmux_program_test.sh /path/to/korvex
set -u
KORVEX=$1
SOCK_NAME=korvex-prog
. "$(dirname "$0")/tmux_lib.sh"
mkdir -p "$WORK/prog"

# start NAME [VAR=VALUE]: korvex on the program folder, in its own pane; its
# pid goes to $WORK/NAME.pid.
start() {
  PANE=$1
  cat >"$WORK/$1.sh" <<EOF
echo \$\$ >"$WORK/$1.pid"
exec env TERM=xterm-256color LANG=C.UTF-8 KVHOME="$WORK/prog" ${2:-} "$KORVEX"
EOF
  $T new-session -d -s "$1" -x 80 -y 25 "cd '$WORK'; sh '$WORK/$1.sh'; echo EXIT=\$?; stty -a; sleep 600"
}

# to_menu: waits for the menu bar; a box on the way (a missing table, say)
# fails the test.
to_menu() {
  n=0
  while [ $n -lt 50 ]; do
    if row 0 | grep -q "Declaração"; then return 0; fi
    if $T capture-pane -p -t "$PANE" | grep -q "não localizado"; then
      fail "$PANE: a box on the way to the menu: $($T capture-pane -p -t "$PANE" | grep "não localizado")"
    fi
    sleep 0.2
    n=$((n + 1))
  done
}

# ---- The first start on an empty folder ---------------------------------------
# The reference tables are created from the rows delivered with the program:
# no box stops the start.
start first
to_menu
wait_for "Declaração" || fail "first: the menu bar did not appear"
row 0 | grep -q "^  Declaração    Opções  Selecão  Impressão  Env Receita  Backup  Sair" ||
  fail "first: the seven captions"
row 24 | grep -q "Inicia ou modifica uma declaração" || fail "first: help line on row 24"
wait_for "Terminal 00 IR Versão Lib" || fail "first: background screen"
wait_for "USUARIO DO TERMINAL 00" || fail "first: user name on the background"
$T capture-pane -p -t "$PANE" | grep -q "█" || fail "first: logo"
for f in CONFIG.DBF CODBENS.DBF CODBENS.CDX HELPTXT.DBF HELPTXT.DBT STATUS.DBF LisErro.DBF UFIRM.DBF; do
  [ -f "$WORK/prog/$f" ] || fail "first: $f not created"
done
[ -f "$WORK/prog/TABMUNI.DBF" ] && fail "first: TABMUNI comes by import only"

# `korvex ref list` beside it: every reference table with its rows and year.
$T new-session -d -s reflist -x 80 -y 25 "cd '$WORK'; env LANG=C.UTF-8 KVHOME='$WORK/prog' '$KORVEX' ref list; echo EXIT=\$?; sleep 600"
PANE=reflist
wait_for "EXIT=0" || fail "ref list: did not end cleanly"
$T capture-pane -p -t reflist | grep -Eq "^46  CODBENS.DBF +[0-9]+  2013  delivered" || fail "ref list: CODBENS row"
$T capture-pane -p -t reflist | grep -Eq "^64  TABMUNI.DBF +-  -     missing" || fail "ref list: TABMUNI row"
[ "$($T capture-pane -p -t reflist | grep -Ec '^[0-9]+ ')" -eq 19 ] || fail "ref list: 19 tables"
PANE=first

# ---- A second copy on the same terminal number is refused ----------------------
start second
wait_for "O programa KORVEX no terminal 00 está em uso" || fail "second: no refusal notice"
keys Enter
sane
$T capture-pane -p -t second | grep -q "EXIT=1" || fail "second: a refused start must end with a failure status"

# ---- The first goes on unaffected ------------------------------------------------
PANE=first
keys Right
wait_for "Seleciona drive e a pasta para guardar dados temporários" || fail "first: not answering after the refusal"
# Another terminal number on the same folder starts.
start third TERMINAL=5
to_menu
wait_for "Terminal 05" || fail "third: terminal 05 did not start beside terminal 00"
keys M-r
wait_for "Confirma saída do programa?" || fail "third: no exit question"
keys s
sane

# ---- Alt+R asks; "Não" stays, "Sim" ends ---------------------------------------------
PANE=first
keys M-r
wait_for "Confirma saída do programa?" || fail "first: Alt+R did not ask"
keys n
sleep 0.3
$T capture-pane -p -t first | grep -q "EXIT=" && fail "first: Não ended the program"
keys M-r
wait_for "Confirma saída do programa?" || fail "first: Alt+R did not ask again"
keys s
sane
$T capture-pane -p -t first | grep -q "EXIT=0" || fail "first: Sim did not end cleanly"

# ---- SIGTERM and hang-up: the program ends with its tables closed --------------
for sig in TERM HUP; do
  start "kill$sig" TERMINAL=7
  to_menu
  wait_for "Terminal 07" || fail "kill$sig: did not start"
  kill -"$sig" "$(cat "$WORK/kill$sig.pid")"
  sane
  $T capture-pane -p -t "$PANE" | grep -q "asked to end" || fail "kill$sig: no closing message"
  $T capture-pane -p -t "$PANE" | grep -q "EXIT=1" || fail "kill$sig: not ended with a failure status"
  for table in CONFIG.DBF DIRET07.DBF DEFINE.DBF; do
    "$KORVEX" dbf "$WORK/prog/$table" --check >/dev/null 2>&1 || fail "kill$sig: $table does not pass the check"
  done
done
# The folder list is free again: terminal 07 starts.
start again TERMINAL=7
to_menu
wait_for "Terminal 07" || fail "again: terminal 07 refused after the signals"
keys M-r
wait_for "Confirma saída do programa?" || fail "again: no exit question"
keys s
sane

[ $FAILED -eq 0 ] && echo "tmux program test: all checks passed"
exit $FAILED
