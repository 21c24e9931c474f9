#!/bin/sh
# korvex darf on the demo office: the quota lines for a payment date (fine
# by days, interest by the SELIC months imported), a SELIC month lacking,
# the slips printed into a PDF and logged, usage errors.
set -u
KORVEX=$1
. "$(dirname "$0")/command_lib.sh"
"$KORVEX" demo-folder demo >/dev/null || fail "demo-folder"
export KVHOME="$dir/demo" TERMINAL=03
CARLA=22550916905  # three quotas of 8,347.98

# Without the SELIC months: the interest is unknown, named, exit 1.
"$KORVEX" darf --date 15/07/2013 $CARLA >out.txt 2>err.txt
[ $? -eq 1 ] || fail "a lacking SELIC month: exit status not 1"
grep -q "sem selic 05/2013" out.txt || fail "the lacking month is not named: $(cat out.txt)"

printf 'ANOMES,TJM\n201304,0.61\n201305,0.60\n201306,0.61\n' >selic.csv
"$KORVEX" ref import UFIRM selic.csv >/dev/null 2>&1 || fail "importing the SELIC months"
"$KORVEX" darf --date 15/07/2013 $CARLA >out.txt 2>err.txt || fail "darf: exit $? $(cat err.txt)"
# Quota 3, due Friday 28/06: 17 days at 0.33 %, 1 % plus May and June.
printf '22550916905\t3/3\t28/06/2013\t8347.98\t5.61\t468.32\t2.21\t184.49\t9000.79\tem atraso\t\n' >want.txt
grep -F "$(cat want.txt)" out.txt >/dev/null || fail "quota 3: $(grep '3/3' out.txt)"
[ "$(grep -c "^$CARLA" out.txt)" -eq 3 ] || fail "not one line per quota"
"$KORVEX" darf --date 31/05/2013 --quota 2 $CARLA 2>/dev/null | grep -q "	1.00	83.47	8431.45	no prazo	" ||
  fail "quota 2 on its due date: 1 % and no fine"

"$KORVEX" darf --date 15/07/2013 --quota 3 --print --pdf slips.pdf $CARLA >/dev/null 2>err.txt ||
  fail "--print --pdf: exit $? $(cat err.txt)"
head -c 8 slips.pdf | grep -q "%PDF-1." || fail "no PDF written"
if command -v pdftotext >/dev/null 2>&1; then
  pdftotext -layout slips.pdf - >slips.txt
  grep -q "Pagto. da quota 3 de 3 do IRPF/2013" slips.txt || fail "the slip's description line"
  grep -q "9.000,79" slips.txt || fail "the slip's total"
fi
[ "$(grep -c "	$CARLA		0211	3	28/06/2013	15/07/2013	8347.98	468.32	184.49	9000.79	2	1" demo/DARFEMIT.TXT)" -eq 1 ] ||
  fail "the DARF was not logged: $(cat demo/DARFEMIT.TXT 2>/dev/null)"
"$KORVEX" darf --date 15/07/2013 --quota 3 $CARLA 2>/dev/null | grep -q "	$(date +%Y-%m-%d)\$" || fail "the last issue date is not listed"

"$KORVEX" darf --date 13/07/2013 >/dev/null 2>&1
[ $? -eq 2 ] || fail "a Saturday: exit status not 2"
"$KORVEX" darf --quota 9 >/dev/null 2>&1
[ $? -eq 2 ] || fail "quota 9: exit status not 2"
"$KORVEX" darf --to x.prn >/dev/null 2>&1
[ $? -eq 2 ] || fail "--to without --print: exit status not 2"
"$KORVEX" darf --date 15/07/2013 99999999999 >/dev/null 2>err.txt
[ $? -eq 1 ] || fail "an unknown CPF: exit status not 1"
grep -q "not in the folder" err.txt || fail "an unknown CPF not named"

finish
