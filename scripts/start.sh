#!/bin/sh
# Builds korvex and starts it.  Without KVHOME it runs on a demo office of
# its own (build/demo, with fictitious contributors written the first time);
# arguments are passed on (terminal number).
set -e
cd "$(dirname "$0")/.."
./scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_TESTS=OFF >/dev/null
cmake --build build/release -j "$jobs" --target korvex
if [ -z "$KVHOME" ]; then
  # The demo office: fictitious contributors to open, written the first time.
  if [ ! -f build/demo/IMP0913.DBF ]; then
    build/release/korvex demo-folder build/demo
  fi
  KVHOME="$(pwd)/build/demo"
  export KVHOME
fi
exec build/release/korvex "$@"
