#!/bin/sh
# A terminal killed in the middle of the identification screen (tmux, 80x25):
# a name and a birth date typed on screen 6, no other screen shown, then
# kill -9.  Restarted, F4 recovers the session and screen 6 shows both
# fields; saved, the folder holds them.
# Usage: tmux_recovery_test.sh /path/to/korvex
set -u
KORVEX=$1
SOCK_NAME=korvex-recovery
. "$(dirname "$0")/tmux_lib.sh"
mkdir -p "$WORK/prog"
PANE=one

start() {
  cat >"$WORK/one.sh" <<EOS
echo \$\$ >"$WORK/one.pid"
exec env TERM=xterm-256color LANG=C.UTF-8 KVHOME="$WORK/prog" TERMINAL=1 "$KORVEX"
EOS
  $T new-session -d -s one -x 80 -y 25 "cd '$WORK'; sh '$WORK/one.sh'; echo EXIT=\$?; stty -a; sleep 600"
  wait_for "Declaração" || fail "the menu did not appear"
}

start
open_new_client 11144477735
keys N
keys "FULANO DE TAL" Enter
keys 10071970
wait_for "10/07/1970" || fail "the birth date was not typed"
sleep 0.5
# Killed on screen 6: the fields left were never followed by a screen change.
kill -9 "$(cat "$WORK/one.pid")"
sleep 0.5
$T kill-session -t one

start
keys Enter
wait_for "F1 Nome F2 CPF F3 Stat" || fail "again: no CPF prompt"
keys F4
wait_for "P.Jur" || fail "F4 did not recover the session"
keys F6
wait_for "Tem Atividade Rural" || fail "F6 did not show the identification"
wait_for "FULANO DE TAL" || fail "the name typed before the crash was not recovered"
wait_for "10/07/1970" || fail "the birth date typed before the crash was not recovered"
keys Escape
keys M-f
wait_for "Termina  a  Declaração ?" || fail "Alt+F did not ask"
keys s
wait_for "F1 Nome F2 CPF F3 Stat" || fail "not back at the prompt after saving"
keys Escape
keys M-r
wait_for "Confirma saída do programa?" || fail "no exit question"
keys s
sane
"$KORVEX" dbf "$WORK/prog/IMP0913.DBF" 2>/dev/null | grep -q "FULANO DE TAL" ||
  fail "the recovered name was not saved into the folder"

[ $FAILED -eq 0 ] && echo "tmux recovery test: fields of screen 6 recovered after kill -9"
exit $FAILED
