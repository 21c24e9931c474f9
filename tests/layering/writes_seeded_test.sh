#!/bin/sh
# The check of discarded table writes passes on the tree and fails on copies
# of it with one seeded: a write on a pointer, one on a reference, one split
# over two lines, and an allowed rollback moved to a file not allowed it.
set -e
here=$(dirname "$0")
src=$1
python3 "$here/check_writes.py" "$src"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

check="$here/check_writes.py"
. "$here/seeded_lib.sh"

seeded "replace on a pointer" 'entry/screens.cpp:' \
  'printf "void f(Area* a) { (void)a->replace(\"F\", Value(1)); }\n" >> entry/screens.cpp'
seeded "pack on a member" 'shell/backup.cpp:' \
  'printf "void f(M& m) { (void)m.t.pack(); }\n" >> shell/backup.cpp'
seeded "append_blank over two lines" 'store/folders.cpp:' \
  'printf "void f(Area& a) {\n  (void)\n      a.append_blank();\n}\n" >> store/folders.cpp'
seeded "rollback elsewhere" 'tax/calc.cpp:' \
  'printf "void f(Area* a) { (void)a->delete_record(); }\n" >> tax/calc.cpp'
echo "no table write discarded; every seeded one caught"
