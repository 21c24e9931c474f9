#!/bin/sh
# The check of the year passes on the tree and fails on copies of it with a
# year seeded: a number, a text, and the authority's folder in a file not
# allowed to name it.
set -e
here=$(dirname "$0")
src=$1
python3 "$here/check_year.py" "$src"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

check="$here/check_year.py"
. "$here/seeded_lib.sh"

seeded "year number" 'tax/limits.cpp:' \
  'printf "static const int kYear = 2012;\n" >> tax/limits.cpp'
seeded "year in a text" 'domain/darf_core.h:' \
  'printf "// due by 30/04/2013\n" >> domain/darf_core.h'
seeded "authority folder elsewhere" 'shell/startup.cpp:' \
  'printf "// C:\\\\ARQUIVOS DE PROGRAMAS RFB\\\\IRPF2013\n" >> shell/startup.cpp'
echo "no year in the sources; every seeded year caught"
