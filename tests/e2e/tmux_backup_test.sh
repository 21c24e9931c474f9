#!/bin/sh
# Backups from the menu in a real terminal (tmux, 80x25): drive X mapped to
# a folder, two listed folders; "Compacta todos no X:" archives both; a row
# deleted in folder 1 comes back with "Descompacta todos do X:"; while a
# second terminal sits at the menu in folder 1, the restore asks to wait,
# "Não" passes folder 1 over and folder 2 is restored.  Each run ends
# saying how many folders it archived or restored.
# Usage: tmux_backup_test.sh /path/to/korvex
set -u
KORVEX=$1
SOCK_NAME=korvex-backup
. "$(dirname "$0")/tmux_lib.sh"
PANE=one
PROG="$WORK/prog"
TWO="$WORK/dados 2"
X="$WORK/x"
mkdir -p "$X"
"$KORVEX" demo-folder "$PROG" >/dev/null || { echo "FAIL: demo-folder"; exit 1; }
"$KORVEX" demo-folder "$TWO" --seed 2 >/dev/null || { echo "FAIL: second demo-folder"; exit 1; }
for n in 1 2; do
  cat >"$WORK/t$n.sh" <<EOS
exec env TERM=xterm-256color LANG=C.UTF-8 KVHOME="$PROG" TERMINAL=$n KORVEX_DRIVE_X="$X" "$KORVEX"
EOS
done
start() {  # pane, terminal
  $T new-session -d -s "$1" -x 80 -y 25 "cd '$WORK'; sh '$WORK/t$2.sh'; echo EXIT=\$?; sleep 600"
  PANE=$1
  wait_for "Declaração" || fail "$1: the menu did not appear"
}
quit() {
  PANE=$1
  keys M-r
  wait_for "Confirma saída do programa?" || fail "$1: exit not asked"
  keys S
  wait_for "EXIT=" || fail "$1: the program did not end"
}
# Terminal 1 once, so that its folder list exists; then the second folder
# joins it (its index goes and is built again at the next start).
start one 1
quit one
$T kill-session -t one
python3 - "$PROG/DIRET01.DBF" "$TWO" <<'PY' || fail "the second folder was not listed"
import struct, sys
path, folder = sys.argv[1], sys.argv[2].encode("cp850")
with open(path, "r+b") as f:
    head = f.read(12)
    count, hsize, rsize = struct.unpack("<IHH", head[4:12])
    f.seek(hsize + count * rsize)
    f.write(b" N" + folder.ljust(rsize - 2) + b"\x1a")
    f.seek(4)
    f.write(struct.pack("<I", count + 1))
PY
rm -f "$PROG/DIRET01.CDX"
start one 1

# 73: both folders archived on X (the list is in path order: "dados 2" first).
keys M-b
keys c
wait_for "Informe a letra do Drive" || fail "the drive was not asked"
keys x
wait_for "dados 2" || fail "folder 2 not offered"
keys Enter
wait_for "$PROG" || fail "folder 1 not offered"
keys Enter
wait_gone "Compacta os dados" || fail "folder 1 did not end"
wait_for "2 pastas compactadas em X:" || fail "73 did not say what it did"
keys Enter
sleep 0.5
[ -f "$X$PROG/IMPZIP13.zip" ] || fail "no archive of folder 1"
[ -f "$X$TWO/IMPZIP13.zip" ] || fail "no archive of folder 2"

# A row deleted in each folder (the deleted flag of IMP0213's first row).
del1() {
  python3 - "$1/IMP0213.DBF" <<'PY'
import struct, sys
with open(sys.argv[1], "r+b") as f:
    hsize = struct.unpack("<H", f.read(12)[8:10])[0]
    f.seek(hsize)
    f.write(b"*")
PY
}
deleted() { "$KORVEX" dbf "$1/IMP0213.DBF" 2>/dev/null | sed -n '/^RECNO/{n;p}' | cut -f2; }
del1 "$PROG"
del1 "$TWO"
[ "$(deleted "$PROG")" = "*" ] || fail "the row of folder 1 was not deleted"

# A second terminal at the menu in folder 1: 74 asks to wait; "Não" passes
# folder 1 over, folder 2 is restored.
start two 2
PANE=one
keys M-b
keys d
wait_for "Informe a letra do Drive" || fail "74: the drive was not asked"
keys x
wait_for "dados 2" || fail "74: folder 2 not offered"
keys Enter
wait_for "$PROG" || fail "74: folder 1 not offered"
keys Enter
wait_for "está sendo usado em algum terminal. Aguarde?" || fail "74: no Aguarde? for folder 1"
keys Right Enter
wait_for "Não foi possível recuperar os dados em" || fail "74: folder 1 not said to have failed"
keys Enter
wait_for "1 pasta restaurada de X:" || fail "74 did not say what it did"
keys Enter
wait_gone "pasta restaurada" || fail "74: the run did not end"
sleep 0.5
[ "$(deleted "$PROG")" = "*" ] || fail "folder 1 was restored under the other terminal"
[ -z "$(deleted "$TWO")" ] || fail "folder 2 was not restored: $(deleted "$TWO")"
[ -f "$TWO/KXANTES/IMP0213.DBF" ] || fail "folder 2's old tables were not set aside"

# The other terminal gone, 74 brings folder 1 back too.
quit two
PANE=one
keys M-b
keys d
wait_for "Informe a letra do Drive" || fail "74 again: the drive was not asked"
keys x
wait_for "dados 2" || fail "74 again: folder 2 not offered"
keys Enter
wait_for "$PROG" || fail "74 again: folder 1 not offered"
keys Enter
wait_gone "Recupera os dados" || fail "74 again: folder 1 did not end"
wait_for "2 pastas restauradas de X:" || fail "74 again did not say what it did"
keys Enter
sleep 0.5
[ -z "$(deleted "$PROG")" ] || fail "folder 1 was not restored: $(deleted "$PROG")"
"$KORVEX" dbf "$PROG/IMP0913.DBF" --check >/dev/null 2>&1 || fail "folder 1's master does not check"
quit one
[ $FAILED -eq 0 ] && echo "PASS"
exit $FAILED
