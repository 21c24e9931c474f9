#!/bin/sh
# A terminal number that is not one or two digits (TERMINAL or the
# argument) ends the program at once: exit status 2, one line on stderr,
# nothing written in the program folder.  Usage: terminal_number_test.sh KORVEX
set -u
KORVEX=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILED=0
check() {  # check LABEL COMMAND...
  label=$1
  shift
  "$@" >"$WORK/out" 2>"$WORK/err" </dev/null
  rc=$?
  [ $rc -eq 2 ] || { echo "FAIL: $label: exit status $rc, not 2"; FAILED=1; }
  [ "$(wc -l <"$WORK/err")" -eq 1 ] || { echo "FAIL: $label: stderr is not one line:"; cat "$WORK/err"; FAILED=1; }
  grep -q "one or two digits" "$WORK/err" || { echo "FAIL: $label: no reason given"; FAILED=1; }
  [ -z "$(ls -A "$WORK/prog")" ] || { echo "FAIL: $label: files written:"; ls "$WORK/prog"; FAILED=1; }
}
mkdir "$WORK/prog"
check "TERMINAL=../x" env KVHOME="$WORK/prog" TERMINAL=../x "$KORVEX"
check "TERMINAL=999" env KVHOME="$WORK/prog" TERMINAL=999 "$KORVEX"
check "TERMINAL empty" env KVHOME="$WORK/prog" TERMINAL= "$KORVEX"
check "argument 123" env -u TERMINAL KVHOME="$WORK/prog" "$KORVEX" 123
[ $FAILED -eq 0 ] && echo "terminal numbers: all checks passed"
exit $FAILED
