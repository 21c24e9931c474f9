#!/bin/sh
# Builds the libFuzzer targets (clang, in build/fuzz) and runs them one after
# another, each for SECONDS (default 30) on a scratch copy of its seed corpus
# (tests/fuzz/corpus/TARGET), so a run never changes the repository.  Stops
# with a non-zero status at the first crash, hang or sanitizer report and
# prints where the input that caused it is.
#   scripts/fuzz.sh [TARGET|all] [SECONDS]     TARGET: dbf memo index keys picture delimited reference printstream zip
# JOBS sets the build's parallelism (default: the number of cores).
set -e
cd "$(dirname "$0")/.."
ALL="dbf memo index keys picture delimited reference printstream zip"
which=${1:-all}
seconds=${2:-30}
case "$which" in
  all) targets=$ALL ;;
  *)
    case " $ALL " in
      *" $which "*) targets=$which ;;
      *) echo "usage: scripts/fuzz.sh [all|$(echo "$ALL" | tr ' ' '|')] [SECONDS]" >&2; exit 2 ;;
    esac
    ;;
esac
case "$seconds" in
  ''|*[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number" >&2; exit 2 ;;
esac

./scripts/deps.sh
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
if [ ! -f build/fuzz/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DKX_FUZZ=ON -DKX_TESTS=OFF
fi
cmake --build build/fuzz --target kx_fuzz -j "$jobs"

for t in $targets; do
  run=build/fuzz/runs/$t
  rm -rf "$run"
  mkdir -p "$run/corpus" "$run/found"
  cp tests/fuzz/corpus/"$t"/* "$run/corpus/"
  echo "== $t: ${seconds}s (log: $run/log)"
  if ! build/fuzz/tests/fuzz/"$t"_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$run/found/" "$run/corpus" >"$run/log" 2>&1; then
    tail -n 60 "$run/log" >&2
    echo "fuzz.sh: $t failed; the input that made it fail:" >&2
    ls -1 "$run"/found/* >&2 2>/dev/null || echo "  (none written: see $run/log)" >&2
    echo "replay it with: build/fuzz/tests/fuzz/${t}_fuzz FILE" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec|^#[0-9]+[[:space:]]+DONE' "$run/log" || true
done
echo "fuzz.sh: no failures"
