#!/usr/bin/python3
"""Holds the year out of the sources: the figures of the year live in
data/year, so no source under SRC_DIR writes 2012 or 2013, except on the
lines ALLOWED names (file, a text the line must hold, why).
Usage: check_year.py SRC_DIR
"""
import pathlib
import re
import sys

YEAR = re.compile(r"2012|2013")

ALLOWED = [
    ("store/catalog_office_tables.cpp", r"C:\ARQUIVOS DE PROGRAMAS RFB\IRPF20",
     "the authority program's folders, named by that program's year"),
    ("interchange/export.cpp", r"C:\\ARQUIVOS DE PROGRAMAS RFB\\IRPF20",
     "the authority program's folder, named by that program's year"),
]


def allowed(rel: str, line: str) -> bool:
    return any(rel == f and text in line for f, text, _ in ALLOWED)


def main() -> int:
    src = pathlib.Path(sys.argv[1])
    found = []
    for path in sorted(src.rglob("*")):
        if not path.is_file():
            continue
        rel = path.relative_to(src).as_posix()
        for n, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            if YEAR.search(line) and not allowed(rel, line):
                found.append(f"{rel}:{n}: the year written in the source (take it from tax_year()): {line.strip()}")
    for f in found:
        print(f)
    if found:
        return 1
    print("no year written in the sources")
    return 0


if __name__ == "__main__":
    sys.exit(main())
