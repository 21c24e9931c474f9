#!/bin/sh
# The check of the allowed links passes on the tree and fails on copies of it
# with one fault seeded in each: an include outside the allowed table (the
# table engine reaching the shell), a never-link (the payments reaching the
# export), a library linking one it does not include, and two files of the
# store including each other.
set -e
here=$(dirname "$0")
src=$1
python3 "$here/check_layers.py" "$src"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

check="$here/check_layers.py"
. "$here/seeded_lib.sh"

seeded "upward include" 'store/xbase/table.cpp: includes "shell/program.h" of shell, not among the links allowed to store/xbase' \
  'printf "#include \"shell/program.h\"\n" >> store/xbase/table.cpp'
seeded "never-link" 'which payments never includes: payments never reach the export' \
  'printf "#include \"interchange/export.h\"\n" >> payments/darf.cpp'
seeded "link without include" 'payments: links kx_tax but includes none of its headers' \
  'sed -i "s/kx_subsystem(payments /kx_subsystem(payments kx_tax /" payments/CMakeLists.txt'
seeded "store cycle" 'store: files include each other in a cycle' \
  'printf "#include \"store/opening.h\"\n" >> store/table_paths.cpp; printf "#include \"store/folders.h\"\n" >> store/opening.cpp'
seeded "domain reaching the store" 'which domain never includes: the rules are pure' \
  'printf "#include \"store/tables.h\"\n" >> domain/selic.cpp'
echo "allowed links ok; every seeded fault caught"
