#!/bin/sh
# The batch commands and the program folder: run in a folder the program
# never started in they refuse, writing nothing there; on the demo office
# the store's progress is quiet unless --verbose; a terminal with no
# settings row works on the program folder's own data; the folder list
# holds each folder once, by its absolute path.
set -u
KORVEX=$1
. "$(dirname "$0")/command_lib.sh"
unset KVHOME TERMINAL

# 1. Not a program folder: refused with the reason, nothing written.
mkdir empty
for cmd in "darf --folder $dir/empty" "print register" "export --all" "backup --to $dir/out" "calc"; do
  (cd empty && "$KORVEX" $cmd >../out.txt 2>../err.txt)
  rc=$?
  [ $rc -eq 2 ] || fail "$cmd: exit status $rc, not 2"
  grep -q "pasta do programa não encontrada: use --dir ou KVHOME" err.txt || fail "$cmd: no reason: $(cat err.txt)"
  [ -z "$(ls -A empty)" ] || { fail "$cmd: files written: $(ls empty | head -3)"; rm -f empty/*; }
done
KVHOME="$dir/empty" "$KORVEX" darf >/dev/null 2>err.txt
[ $? -eq 2 ] || fail "KVHOME naming no program folder: not refused"
[ -z "$(ls -A empty)" ] || fail "KVHOME naming no program folder: files written"

# 2. The demo office made from a relative path: its folder list holds it
# once, absolute, after a batch command's start too.
"$KORVEX" demo-folder demo >/dev/null || fail "demo-folder"
export KVHOME="$dir/demo" TERMINAL=03
# (exit status 1: the SELIC months are lacking, named on the quota lines)
"$KORVEX" darf --dir demo >out.txt 2>err.txt
[ -s out.txt ] || fail "darf --dir: no quota lines: $(cat err.txt)"
if grep -q "Verificando o Arquivo\|Criando" err.txt; then fail "progress without --verbose: $(head -3 err.txt)"; fi
"$KORVEX" darf --verbose >/dev/null 2>err.txt
grep -q "Verificando o Arquivo\|Criando" err.txt || fail "--verbose shows no progress"
for list in demo/DIRET*.DBF; do
  [ "$(grep -a -o "$dir/demo " "$list" | wc -l)" -eq 1 ] || fail "$list: the demo folder not listed once by its absolute path"
done

# 3. A terminal with no settings row: the program folder's own data.
TERMINAL=42 "$KORVEX" calc --dry-run >out.txt 2>err.txt || fail "calc on terminal 42: exit $? $(cat err.txt)"
[ "$(wc -l <out.txt)" -eq 12 ] || fail "calc on terminal 42: not 12 lines"
grep -q "	protegida\$" out.txt || fail "calc: the locked declaration is not protegida: $(cat out.txt)"
mkdir irpf
TERMINAL=43 "$KORVEX" export --all --to "$dir/irpf" >out.txt 2>err.txt
grep -q "exported" out.txt || fail "export on terminal 43: nothing exported: $(cat err.txt)"
finish
