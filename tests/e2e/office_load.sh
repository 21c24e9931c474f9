#!/bin/sh
# An office under load: WORKERS terminal processes at once on one folder of
# CONTRIBUTORS demo contributors for SECONDS, each a loop of real work
# (korvex load-worker run: open, change, final save; export; DARF; calc),
# then the folder checked against the rows it held before and every value
# saved (korvex load-worker check), with each operation's count, p50, p99
# and failures, and every contributor sent listed once in the authority's
# index.  Shared by the test Korvex.OfficeLoad and the benchmark
# bench/kx_office_bench.sh.
# Usage: office_load.sh KORVEX CONTRIBUTORS WORKERS SECONDS [PRISTINE]
# PRISTINE: a folder made by `korvex demo-folder` to copy instead of
# making one (the benchmark makes its large office once).
set -u
KORVEX=$1
CONTRIBUTORS=$2
WORKERS=$3
SECONDS_=$4
PRISTINE=${5:-}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
if [ -n "$PRISTINE" ]; then
  cp -R "$PRISTINE" "$WORK/office" || { echo "FAIL: copying $PRISTINE"; exit 1; }
else
  "$KORVEX" demo-folder "$WORK/office" --contributors "$CONTRIBUTORS" >/dev/null ||
    { echo "FAIL: demo-folder"; exit 1; }
fi
mkdir "$WORK/rfb" "$WORK/logs"
export KVHOME="$WORK/office"
"$KORVEX" load-worker snapshot "$WORK/snapshot.txt" || { echo "FAIL: snapshot"; exit 1; }
pids=""
k=1
while [ "$k" -le "$WORKERS" ]; do
  "$KORVEX" load-worker run --worker "$k" --workers "$WORKERS" --seconds "$SECONDS_" \
    --log "$WORK/logs/w$k.log" --to "$WORK/rfb" 2>"$WORK/logs/w$k.err" &
  pids="$pids $!"
  k=$((k + 1))
done
FAILED=0
k=1
for pid in $pids; do
  wait "$pid" || { echo "FAIL: worker $k ended with status $?: $(tail -n 3 "$WORK/logs/w$k.err")"; FAILED=1; }
  k=$((k + 1))
done
echo "office load: $WORKERS workers, $SECONDS_ s, $(cat "$WORK"/logs/w*.log 2>/dev/null | wc -l) operations logged"
"$KORVEX" load-worker check --snapshot "$WORK/snapshot.txt" "$WORK"/logs/w*.log || FAILED=1
# Every contributor sent is in the authority's index once, its document and
# the index well formed.
sent=$(cat "$WORK"/logs/w*.log | awk -F'\t' '$1 == "export" && $2 == "ok" { print $4 }' | sort -u)
for cpf in $sent; do
  dotted=$(echo "$cpf" | sed 's/^\(...\)\(...\)\(...\)\(..\)$/\1.\2.\3-\4/')
  n=$(grep -o "<item cpf=\"$dotted\"" "$WORK/rfb/iddeclaracoes.xml" | wc -l)
  [ "$n" -eq 1 ] || { echo "CHECK FAILED: $cpf sent, listed $n times in the index"; FAILED=1; }
  xmllint --noout "$WORK/rfb/$cpf/$cpf.xml" || { echo "CHECK FAILED: $cpf's document"; FAILED=1; }
done
[ -z "$sent" ] || xmllint --noout "$WORK/rfb/iddeclaracoes.xml" || { echo "CHECK FAILED: the index"; FAILED=1; }
if [ "$FAILED" -eq 0 ]; then echo "office load: all checks passed"; else echo "FAIL: office load"; fi
exit $FAILED
