#!/usr/bin/python3
"""Lists the source files over 800 lines and the functions over 120 lines.

A function is a definition whose body opens with a brace that closes at the
same indentation: a line at namespace level (no indentation) or a member
defined inside a class, ending at its matching brace.  Braces inside strings,
characters and comments are skipped.  Usage: sizes.py [SRC_DIR] (default src);
--check exits 1 when a function is over the limit and is not a data
declaration listed in ALLOWED.
"""
import pathlib
import re
import sys

FILE_LIMIT = 800
FUNCTION_LIMIT = 120

# Data declarations: long because they are tables of data, one row per line.
ALLOWED = {
    "entry/list_catalogue.cpp:build",  # the record lists, one declaration each
}


def strip(text: str) -> str:
    """Blanks string and character literals and comments, keeping line breaks."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = ")" + m.group(1) + '"'
            j = text.find(end, i + m.end())
            j = n if j < 0 else j + len(end)
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # digit separator 1'000
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(" " * (j - i))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


HEAD = re.compile(r"^(\s*)(?!(?:namespace|struct|class|union|enum|extern)\b)[^\s#}].*\)[^;{}]*\{\s*$|^(\s*)\{\s*$")


def functions(path: pathlib.Path):
    """Yields (name line, first line, length) for each function-like block."""
    lines = strip(path.read_text(encoding="utf-8")).split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        m = HEAD.match(line)
        if not m or "=" in line.split("(")[0] or line.lstrip().startswith(("if", "for", "while", "switch", "else", "do", "return", "case")):
            i += 1
            continue
        indent = len(line) - len(line.lstrip())
        if m.group(2) is not None:  # a brace alone: the signature is above it
            if i == 0 or not lines[i - 1].rstrip().endswith((")", "const", "override", "noexcept")):
                i += 1
                continue
        depth, j = 0, i
        while j < len(lines):
            depth += lines[j].count("{") - lines[j].count("}")
            if depth <= 0:
                break
            j += 1
        start = i
        while start > 0 and lines[start - 1].strip() and not lines[start - 1].rstrip().endswith((";", "}", "{")) and len(lines[start - 1]) - len(lines[start - 1].lstrip()) >= indent and not lines[start-1].lstrip().startswith(("template", "#")):
            start -= 1
        name = lines[start].strip()[:90]
        yield name, start + 1, j - start + 1
        i = j + 1


def main() -> int:
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    check = "--check" in sys.argv
    src = pathlib.Path(args[0] if args else "src")
    long_files, long_functions = [], []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(src).as_posix()
        count = path.read_text(encoding="utf-8").count("\n")
        if count > FILE_LIMIT:
            long_files.append((count, rel))
        for name, line, length in functions(path):
            if length > FUNCTION_LIMIT:
                long_functions.append((length, f"{rel}:{line}", name))
    print(f"Files over {FILE_LIMIT} lines:")
    for count, rel in sorted(long_files, reverse=True):
        print(f"  {count:5}  {rel}")
    print(f"Functions over {FUNCTION_LIMIT} lines:")
    bad = 0
    for length, where, name in sorted(long_functions, reverse=True):
        data = where.split(":")[0] + ":" + name.split("(")[0].split()[-1] in ALLOWED
        mark = "  (data)" if data else ""
        bad += 0 if data else 1
        print(f"  {length:5}  {where}  {name}{mark}")
    return 1 if check and (long_files or bad) else 0


if __name__ == "__main__":
    sys.exit(main())
