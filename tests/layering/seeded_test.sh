#!/bin/sh
# The layer check passes on the tree and fails on a copy of it with one
# upward include seeded in (the table engine reaching the shell).
set -e
here=$(dirname "$0")
src=$1
python3 "$here/check_layers.py" "$src"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$src" "$tmp/src"
printf '#include "shell/program.h"\n' >> "$tmp/src/store/xbase/table.cpp"
if out=$(python3 "$here/check_layers.py" "$tmp/src"); then
  echo "the seeded upward include was not caught" >&2
  exit 1
fi
echo "$out" | grep -q 'store/xbase/table.cpp: includes "shell/program.h" of shell, above store/xbase'
echo "layers ok; seeded upward include caught: $out"
