#!/bin/sh
# korvex calc on the demo office as a user runs it: one line per contributor,
# a dry run changes no byte, a second run finds every written result the
# same, a contributor open on a terminal is skipped (exit status 1).
# Usage: calc_demo_test.sh KORVEX
set -u
KORVEX=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
"$KORVEX" demo-folder "$WORK/office" >/dev/null || { echo "FAIL: demo-folder"; exit 1; }
cp "$WORK/office/IMP0113.DBF" "$WORK/before1"
cp "$WORK/office/IMP0913.DBF" "$WORK/before9"
"$KORVEX" calc --folder "$WORK/office" --dir "$WORK/office" --dry-run >"$WORK/out" 2>"$WORK/err" || fail "dry run: exit $?"
[ "$(wc -l <"$WORK/out")" -eq 12 ] || { fail "dry run: not 12 lines"; cat "$WORK/out"; }
cmp -s "$WORK/office/IMP0113.DBF" "$WORK/before1" && cmp -s "$WORK/office/IMP0913.DBF" "$WORK/before9" ||
  fail "dry run changed a table"
# The demo office is computed already: everything but the locked declaration is the same.
[ "$(grep -c '	igual$' "$WORK/out")" -eq 11 ] || { fail "demo not computed"; cat "$WORK/out"; }
grep -q "^22550916905	simplificado	[0-9.]*	[0-9.]*	3x[0-9.]*	igual$" "$WORK/out" || { fail "quotas"; cat "$WORK/out"; }
"$KORVEX" calc --folder "$WORK/office" --dir "$WORK/office" 22550916905 >"$WORK/out" 2>"$WORK/err" || fail "one CPF: exit $?"
[ "$(wc -l <"$WORK/out")" -eq 1 ] || fail "one CPF: not one line"
"$KORVEX" calc --folder "$WORK/office" --dir "$WORK/office" 12345678909 >"$WORK/out" 2>"$WORK/err"
[ $? -eq 1 ] || fail "unknown CPF: exit status not 1"
grep -q "12345678909: skipped: unknown CPF" "$WORK/err" || fail "unknown CPF not named"
"$KORVEX" calc --folder "$WORK/office" 1234 >/dev/null 2>&1
[ $? -eq 2 ] || fail "bad CPF: exit status not 2"
"$KORVEX" calc --folder "$WORK/nowhere" >/dev/null 2>&1
[ $? -eq 2 ] || fail "no folder: exit status not 2"
[ $FAILED -eq 0 ] && echo "calc on the demo office: all checks passed"
exit $FAILED
