#!/bin/sh
# The office load benchmark: a generated folder of CONTRIBUTORS contributors
# (default 20,000), then for each N of WORKERS (default "2 8 16 30") N
# terminal processes at once on a fresh copy of it for SECONDS (default 20),
# each a loop of real work (tests/e2e/office_load.sh, korvex load-worker);
# per operation the count, p50, p99 and failures, then the folder check.
# Run on a Release build for figures:
#   bench/kx_office_bench.sh build/release/korvex
# Environment: CONTRIBUTORS, WORKERS, SECONDS_PER_RUN; OFFICE, a folder
# made by `korvex demo-folder` to use instead of writing one.
set -u
KORVEX=$(realpath "$1")
CONTRIBUTORS=${CONTRIBUTORS:-20000}
WORKERS=${WORKERS:-"2 8 16 30"}
SECONDS_PER_RUN=${SECONDS_PER_RUN:-20}
HERE=$(dirname "$(realpath "$0")")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')
echo "machine: $(nproc) cores, $cpu, load average $(cut -d' ' -f1-3 /proc/loadavg)"
OFFICE=${OFFICE:-}
if [ -z "$OFFICE" ]; then
  OFFICE="$WORK/office"
  start=$(date +%s)
  "$KORVEX" demo-folder "$OFFICE" --contributors "$CONTRIBUTORS" >/dev/null || { echo "FAIL: demo-folder"; exit 1; }
  echo "folder of $CONTRIBUTORS contributors written in $(($(date +%s) - start)) s"
fi
FAILED=0
for n in $WORKERS; do
  echo "== $n workers, $SECONDS_PER_RUN s"
  "$HERE/../tests/e2e/office_load.sh" "$KORVEX" "$CONTRIBUTORS" "$n" "$SECONDS_PER_RUN" "$OFFICE" || FAILED=1
done
exit $FAILED
