#!/bin/sh
# korvex export on the demo office, whose identifications lack the
# occupation: a warning line per such contributor and every one sent; an
# authority folder out of reach (a drive not mapped, a folder missing)
# refused once with its cause, before any contributor.
set -u
KORVEX=$1
. "$(dirname "$0")/command_lib.sh"
"$KORVEX" demo-folder demo >/dev/null || fail "demo-folder"
export KVHOME="$dir/demo" TERMINAL=04
mkdir rfb

"$KORVEX" export --to "$dir/rfb" --all >out.txt 2>err.txt || fail "export: exit $? $(cat err.txt)"
sent=$(grep -c "	exported	" out.txt)
[ "$sent" -eq "$(wc -l <out.txt)" ] || fail "not every contributor exported: $(cat out.txt)"
warned=$(grep -c "^korvex export: [0-9.-]* .*: identificação incompleta, em branco: " err.txt)
[ "$warned" -ge 1 ] || fail "no warning line for a blank identification: $(cat err.txt)"
for cpf in $(grep -o "^korvex export: [0-9.-]*" err.txt | cut -d' ' -f3); do
  grep -q "^$cpf	" out.txt || fail "the warning names $cpf, which was not sent"
done
[ "$(grep -o '<item ' rfb/iddeclaracoes.xml | wc -l)" -eq "$sent" ] || fail "the index does not list every one"

unset KORVEX_DRIVE_Q
"$KORVEX" export --to 'Q:\RFB\DADOS' --all >out.txt 2>err.txt
[ $? -eq 2 ] || fail "an unmapped drive did not exit 2"
grep -q "o drive Q: não está mapeado neste terminal" err.txt || fail "the unmapped drive not named: $(cat err.txt)"
[ -s out.txt ] && fail "a contributor was tried: $(cat out.txt)"

"$KORVEX" export --to "$dir/missing" --all >out.txt 2>err.txt
[ $? -eq 2 ] || fail "a missing folder did not exit 2"
grep -q "a pasta do programa da receita não existe" err.txt || fail "the missing folder not named: $(cat err.txt)"
[ "$(grep -c "cannot be used" err.txt)" -eq 1 ] || fail "not one line for the missing folder: $(cat err.txt)"
grep -q "iddeclaracoes\|não foram transferidos" err.txt && fail "the folder's files were tried: $(cat err.txt)"
[ -s out.txt ] && fail "a contributor was tried: $(cat out.txt)"
finish
