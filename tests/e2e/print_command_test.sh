#!/bin/sh
# korvex print: the test page to a file, to its PDF and to a print queue (a
# stub "lp" first on PATH records its arguments and the file it was handed:
# the bytes must be the file sink's, raw, to the queue named; a failing lp
# is reported); a print file made a PDF; a folder's register; usage errors.
set -u
KORVEX=$1
. "$(dirname "$0")/command_lib.sh"

mkdir bin
cat >bin/lp <<EOS
#!/bin/sh
printf '%s\n' "\$@" >"$dir/args"
for last; do :; done
cp "\$last" "$dir/got"
if [ -n "\${LP_FAIL:-}" ]; then echo "lp: The printer or class does not exist." >&2; exit 1; fi
exit 0
EOS
chmod +x bin/lp

"$KORVEX" print test-page --to page.prn || fail "test-page --to: exit $?"
[ -s page.prn ] || fail "test-page --to wrote nothing"

PATH="$dir/bin:$PATH" "$KORVEX" print test-page --queue Fila1 || fail "test-page --queue: exit $?"
[ "$(tr '\n' ' ' <args)" = "-d Fila1 -o raw $dir/korvex-print.prn " ] || fail "lp arguments: $(cat args)"
cmp -s got page.prn || fail "the queue did not get the file sink's bytes"
[ ! -e korvex-print.prn ] || fail "the spool file stayed"

PATH="$dir/bin:$PATH" LP_FAIL=1 "$KORVEX" print test-page --queue Fila2 2>err.txt
[ $? -eq 1 ] || fail "a failing lp: exit status not 1"
grep -q "Fila2" err.txt && grep -q "does not exist" err.txt || fail "a failing lp not reported: $(cat err.txt)"

"$KORVEX" print pdf page.prn || fail "pdf: exit $?"
[ -s page.PDF ] || fail "pdf: no page.PDF"
head -c 8 page.PDF | grep -q "%PDF-1." || fail "pdf: not a PDF"
if command -v pdftotext >/dev/null 2>&1; then
  pdftotext -layout page.PDF - | grep -q "Acentos: ação" || fail "pdf: the accents were not read back"
fi

"$KORVEX" demo-folder demo >/dev/null || fail "demo-folder"
KVHOME="$dir/demo" TERMINAL=05 "$KORVEX" print register --to reg.prn 2>reg.err || fail "register: exit $? $(cat reg.err)"
grep -q "RELACAO TOTAL/RESUMIDO DE PESSOAS NA PASTA" reg.prn || fail "register: no header"
[ "$(grep -c "Nova" reg.prn)" -ge 3 ] || fail "register: too few lines"
grep -q "Total de contribuintes" reg.prn || fail "register: no count"

"$KORVEX" print bogus >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown printout: exit status not 2"
"$KORVEX" print test-page --model NOPE >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown model: exit status not 2"
"$KORVEX" print test-page --to a --pdf b >/dev/null 2>&1
[ $? -eq 2 ] || fail "two outputs: exit status not 2"
"$KORVEX" print test-page --to "$dir/no/such/folder/x" >/dev/null 2>&1
[ $? -eq 1 ] || fail "an output that cannot be written: exit status not 1"

finish
