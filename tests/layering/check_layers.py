#!/usr/bin/python3
"""Fails when a source file includes a header of a library above its own.

The libraries, bottom to top; a file may include headers of its own library
and of any library below it.  A library's folder is the longest listed folder
that holds the file.  Usage: check_layers.py SRC_DIR
"""
import pathlib
import re
import sys

LAYERS = [
    "platform/core", "platform/os", "platform/archive", "platform/printing", "platform/term", "platform/ui",
    "store/xbase", "store",
    "shell", "entry", "tax", "interchange", "payments", "print", "office",
]
TOP = len(LAYERS)  # src/main.cpp and generated headers sit above everything
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(rel: str) -> int:
    best, rank = "", TOP
    for i, folder in enumerate(LAYERS):
        if rel.startswith(folder + "/") and len(folder) > len(best):
            best, rank = folder, i
    return rank


def violations(src: pathlib.Path):
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(src).as_posix()
        mine = layer_of(rel)
        for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if "/" not in target:
                continue  # generated headers (version.h) and system headers
            theirs = layer_of(target)
            if theirs == TOP:
                yield f"{rel}: includes \"{target}\", which belongs to no library"
            elif theirs > mine:
                yield f"{rel}: includes \"{target}\" of {LAYERS[theirs]}, above {LAYERS[mine] if mine < TOP else 'the program'}"


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: check_layers.py SRC_DIR", file=sys.stderr)
        return 2
    found = list(violations(pathlib.Path(sys.argv[1])))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
