#!/bin/sh
# Builds everything with AddressSanitizer and UBSan, warnings as errors, and
# runs every test; then builds the program and the test programs holding
# the multi-terminal tests optimized and runs those tests again (label
# `process`: a race a slower build hides shows there); then each fuzz target
# for 30 seconds (scripts/fuzz.sh).  Exits non-zero on any failure.
set -e
cd "$(dirname "$0")/.."
./scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
phase() { echo "== $(date +%H:%M:%S) $*"; }
phase "sanitizer build"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DKX_SANITIZE=ON -DKX_WERROR=ON
cmake --build build/test -j "$jobs"
phase "every test"
ctest --test-dir build/test --output-on-failure -j "$jobs"
phase "optimized build"
# (no -Werror here: GCC 12 gives false -Wrestrict warnings in std::string at -O2)
cmake -S . -B build/optimized -DCMAKE_BUILD_TYPE=Release -DKX_WERROR=OFF
cmake --build build/optimized -j "$jobs" --target korvex kx_platform_os_tests kx_store_xbase_tests kx_store_tests \
  kx_shell_tests kx_print_tests kx_interchange_tests
phase "multi-terminal tests, optimized"
ctest --test-dir build/optimized --output-on-failure -j "$jobs" -L process
phase "fuzzing"
./scripts/fuzz.sh all 30
phase "done"
