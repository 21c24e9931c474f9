#!/usr/bin/python3
"""Holds every table write's Status: no source under SRC_DIR casts to void
the Status of a write of a row (replace, append, append_blank,
delete_record, recall, pack, zap) on any receiver, across lines too, except
the writes ALLOWED names (file, a text the line must hold, why): rollbacks
after a failure that is the one told.
Usage: check_writes.py SRC_DIR
"""
import pathlib
import re
import sys

WRITES = "replace|append|append_blank|delete_record|recall|pack|zap"
# (void), then a receiver chain (a->, a., m., x::, f()., v[i].) or none.
DISCARDED = re.compile(r"\(void\)\s*\(?\s*(?:[\w\[\]*&]+(?:\(\))?\s*(?:->|\.|::)\s*)*(?:" + WRITES + r")\s*\(")
COMMENT = re.compile(r"//.*$")

ALLOWED = [
    ("store/declaration_copy.cpp", "(void)to.delete_record();",
     "the rollback of a row whose copy failed: that failure is the one told"),
    ("store/lock_waits.cpp", "(void)a->delete_record();",
     "the rollback of a row whose key was not written: that failure is the one told"),
]


def allowed(rel: str, line: str) -> bool:
    return any(rel == f and text in line for f, text, _ in ALLOWED)


def main() -> int:
    src = pathlib.Path(sys.argv[1])
    found = []
    for path in sorted(src.rglob("*")):
        if not path.is_file() or path.suffix not in (".cpp", ".h", ".hpp", ".cc"):
            continue
        rel = path.relative_to(src).as_posix()
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        text = "\n".join(COMMENT.sub("", line) for line in lines)
        for m in DISCARDED.finditer(text):
            n = text.count("\n", 0, m.start()) + 1
            if not allowed(rel, lines[n - 1]):
                found.append(f"{rel}:{n}: a table write's Status discarded (tell it and stop): {lines[n - 1].strip()}")
    for f in found:
        print(f)
    if found:
        return 1
    print("no table write's Status discarded")
    return 0


if __name__ == "__main__":
    sys.exit(main())
