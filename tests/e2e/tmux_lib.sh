# Shared helpers of the tmux end-to-end tests (sourced).  The test sets
# SOCK_NAME before sourcing; each pane it starts sets PANE.
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 1; }

SOCK="$SOCK_NAME-$$"
WORK=$(mktemp -d)
T="tmux -L $SOCK -f /dev/null"
cleanup() { $T kill-server >/dev/null 2>&1; rm -rf "$WORK"; }
trap cleanup EXIT INT TERM
FAILED=0

fail() {
  echo "FAIL: $*"
  echo "---- pane ----"
  $T capture-pane -p -t "$PANE" 2>/dev/null
  echo "--------------"
  FAILED=1
}

# wait_for TEXT: waits up to 5 seconds for TEXT to appear in the pane.
wait_for() {
  i=0
  while [ $i -lt 50 ]; do
    if $T capture-pane -p -t "$PANE" 2>/dev/null | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

# wait_gone TEXT: waits up to 5 seconds for TEXT to leave the pane.
wait_gone() {
  i=0
  while [ $i -lt 50 ]; do
    if ! $T capture-pane -p -t "$PANE" 2>/dev/null | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

row() { $T capture-pane -p -t "$PANE" | sed -n "$(($1 + 1))p"; }
keys() { $T send-keys -t "$PANE" "$@"; sleep 0.2; }

# The terminal after the program: canonical mode and echo are on again.
sane() {
  wait_for "EXIT=" || { fail "$PANE: the program did not end"; return; }
  out=$($T capture-pane -p -t "$PANE" -S -50)
  echo "$out" | grep -q -- "-icanon" && fail "$PANE: terminal left without canonical mode"
  echo "$out" | grep -qE -- "(^| )-echo( |$)" && fail "$PANE: terminal left without echo"
  echo "$out" | grep -q "icanon" || fail "$PANE: no stty output"
}

# start_on_demo: a demo office in $WORK/prog and the program on it as
# terminal 01 in pane "one" (80x25), its menu shown.  Needs KORVEX.
start_on_demo() {
  PANE=one
  "$KORVEX" demo-folder "$WORK/prog" >/dev/null || { echo "FAIL: demo-folder"; exit 1; }
  cat >"$WORK/one.sh" <<EOS
exec env TERM=xterm-256color LANG=C.UTF-8 KVHOME="$WORK/prog" TERMINAL=1 "$KORVEX"
EOS
  $T new-session -d -s one -x 80 -y 25 "cd '$WORK'; sh '$WORK/one.sh'; echo EXIT=\$?; sleep 600"
  wait_for "Declaração" || fail "the menu did not appear"
}

# From the main menu: "Declaração", a new client's CPF included, the
# declaration's menu opened on "Identificação" and screen 6 reached.
open_new_client() {
  keys Enter
  wait_for "F1 Nome F2 CPF F3 Stat" || fail "no CPF prompt"
  keys "$1"
  wait_for "Inclui?" || fail "no inclusion question"
  keys s
  wait_for "Identificação   F6" || fail "the menu did not open on Identificação"
  keys Enter
  wait_for "Tem Atividade Rural" || fail "screen 6 did not open"
}
