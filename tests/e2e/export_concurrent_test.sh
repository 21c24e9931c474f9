#!/bin/sh
# Two terminals exporting different contributors into one authority folder
# at the same time: every contributor ends up in the index once, and the
# index and every document stay well formed.
# Usage: export_concurrent_test.sh /path/to/korvex
set -u
KORVEX=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
"$KORVEX" demo-folder "$WORK/prog" >/dev/null || { echo "FAIL: demo-folder"; exit 1; }
mkdir "$WORK/rfb"
# The demo's contributors, split between the two terminals.
( cd "$WORK/prog" && KVHOME="$WORK/prog" TERMINAL=1 "$KORVEX" export --to "$WORK/rfb" --all ) 2>/dev/null >"$WORK/all.txt" || { cat "$WORK/all.txt"; echo "FAIL: first export"; exit 1; }
cpfs=$(cut -f1 "$WORK/all.txt" | tr -d '.-')
rm -rf "$WORK/rfb"/*
half=$(( $(echo "$cpfs" | wc -l) / 2 ))
first=$(echo "$cpfs" | head -n "$half")
second=$(echo "$cpfs" | tail -n +"$((half + 1))")
run() {
  for round in 1 2; do
    for cpf in $2; do
      ( cd "$WORK/prog" && KVHOME="$WORK/prog" TERMINAL=$1 "$KORVEX" export --to "$WORK/rfb" "$cpf" ) >>"$WORK/t$1.txt" 2>/dev/null
    done
  done
}
run 1 "$first" &
a=$!
run 2 "$second" &
b=$!
wait $a
wait $b
FAILED=0
for cpf in $cpfs; do
  dotted=$(echo "$cpf" | sed 's/^\(...\)\(...\)\(...\)\(..\)$/\1.\2.\3-\4/')
  n=$(grep -o "<item cpf=\"$dotted\"" "$WORK/rfb/iddeclaracoes.xml" | wc -l)
  [ "$n" -eq 1 ] || { echo "FAIL: $cpf listed $n times"; FAILED=1; }
  xmllint --noout "$WORK/rfb/$cpf/$cpf.xml" || { echo "FAIL: $cpf's document"; FAILED=1; }
done
xmllint --noout "$WORK/rfb/iddeclaracoes.xml" || { echo "FAIL: the index"; FAILED=1; }
grep -qv "	exported	" "$WORK/t1.txt" "$WORK/t2.txt" && { grep -v "	exported	" "$WORK/t1.txt" "$WORK/t2.txt"; echo "FAIL: a run did not export"; FAILED=1; }
[ $FAILED -eq 0 ] && echo "export concurrency test: two terminals, every contributor listed once: all checks passed"
exit $FAILED
