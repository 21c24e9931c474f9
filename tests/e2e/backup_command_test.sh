#!/bin/sh
# korvex backup and korvex restore on the demo office: a verified archive
# that 7-Zip reads, a row lost and brought back, the old tables set aside,
# an archive 7-Zip made restored, hostile and held cases refused, usage.
set -u
KORVEX=$1
. "$(dirname "$0")/command_lib.sh"
"$KORVEX" demo-folder demo >/dev/null || fail "demo-folder"
export KVHOME="$dir/demo" TERMINAL=04

"$KORVEX" backup --to "$dir/cópia 1" >out.txt 2>err.txt || fail "backup: exit $? $(cat err.txt)"
[ -f "$dir/cópia 1/IMPZIP13.zip" ] || fail "no archive written"
[ "$(grep -c "IMPZIP13.zip	IMP..13.DBF	" out.txt)" -eq 20 ] || fail "not one line per table: $(cat out.txt)"
ls "$dir/cópia 1" | grep -v "^IMPZIP13.zip$" && fail "a temporary file left beside the archive"

SEVEN=$(command -v 7zz || command -v 7z || command -v 7za || true)
if [ -n "$SEVEN" ]; then
  "$SEVEN" t "$dir/cópia 1/IMPZIP13.zip" >/dev/null 2>&1 || fail "7-Zip finds the archive damaged"
  mkdir x && (cd x && "$SEVEN" x "$dir/cópia 1/IMPZIP13.zip" >/dev/null 2>&1) || fail "7-Zip cannot extract it"
  cmp -s x/IMP0913.DBF demo/IMP0913.DBF || fail "7-Zip extracts other bytes"
fi

"$KORVEX" restore "$dir/cópia 1/IMPZIP13.zip" --list >list.txt 2>err.txt || fail "--list: exit $? $(cat err.txt)"
[ "$(wc -l <list.txt)" -eq 20 ] || fail "--list does not list the 20 tables"
cut -f2- out.txt >a.txt
cut -f2- list.txt >b.txt
cmp -s a.txt b.txt || fail "--list disagrees with what the backup read"

# A table emptied after the backup comes back; the emptied one goes to KXANTES.
"$KORVEX" dbf demo/IMP0213.DBF | tail -n +3 >before.txt  # the rows, not the header's date
python3 -c "
import struct
f = open('demo/IMP0213.DBF', 'r+b'); f.seek(4); f.write(struct.pack('<I', 0))" || fail "emptying a table"
"$KORVEX" restore "$dir/cópia 1/IMPZIP13.zip" --to demo >out.txt 2>err.txt || fail "restore: exit $? $(cat err.txt)"
[ -f demo/KXANTES/IMP0213.DBF ] || fail "the replaced table was not set aside"
[ -f demo/IMP0213.CDX ] && [ -s demo/IMP0213.CDX ] || fail "the index was not rebuilt"
"$KORVEX" dbf demo/IMP0913.DBF --check >/dev/null 2>&1 || fail "the restored master does not check"
{ "$KORVEX" dbf demo/IMP0213.DBF | tail -n +3 | cmp -s - before.txt; } || fail "the emptied table did not come back"
ls -d demo/KXREST* >/dev/null 2>&1 && fail "a scratch folder left"

# An archive 7-Zip made is restored too.
if [ -n "$SEVEN" ]; then
  mkdir seven && cp demo/IMP*13.DBF seven/ && (cd seven && "$SEVEN" a -tzip ../seven.zip IMP*13.DBF >/dev/null 2>&1) ||
    fail "7-Zip could not make an archive"
  "$KORVEX" restore seven.zip --to demo >/dev/null 2>err.txt || fail "a 7-Zip archive: exit $? $(cat err.txt)"
fi

# Refused whole: a name outside the folder; nothing written outside.
printf 'x' >outside.txt
if command -v python3 >/dev/null 2>&1; then
  python3 - <<'PY'
import zipfile
with zipfile.ZipFile("evil.zip", "w") as z:
    z.write("demo/IMP0913.DBF", "IMP0913.DBF")
    z.writestr("../outside.txt", "overwritten")
PY
  "$KORVEX" restore evil.zip --to demo >/dev/null 2>err.txt
  [ $? -eq 1 ] || fail "a hostile archive: exit status not 1"
  grep -q "outside.txt" err.txt || fail "the hostile entry not named: $(cat err.txt)"
  [ "$(cat outside.txt)" = "x" ] || fail "a file outside the folder was written"
fi

# The archive never replaces itself with the folder it saves; usage errors.
"$KORVEX" backup --to demo >/dev/null 2>&1
[ $? -eq 1 ] || fail "backup into the folder it saves: exit status not 1"
"$KORVEX" backup >/dev/null 2>&1
[ $? -eq 2 ] || fail "backup without --to: exit status not 2"
"$KORVEX" restore --to demo >/dev/null 2>&1
[ $? -eq 2 ] || fail "restore without an archive: exit status not 2"
"$KORVEX" backup --to x --wait soon >/dev/null 2>&1
[ $? -eq 2 ] || fail "--wait soon: exit status not 2"

finish
