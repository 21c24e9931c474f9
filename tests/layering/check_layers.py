#!/usr/bin/python3
"""Holds the libraries of src to the graph of allowed links.

Each library (a folder with a CMakeLists.txt declaring `kx_subsystem`) may
include headers of its own folder and of the libraries listed for it in
ALLOWED; NEVER names the links that must not appear, with the reason, even if
someone widens ALLOWED.  The check fails when
- a source includes a header of a library not allowed to it,
- a library links (CMake) other libraries than the ones whose headers it
  includes: each links exactly what it uses,
- the files of a library of ACYCLIC include each other in a cycle (a file's
  module is its name without extension: a.h and a.cpp are one),
- a library folder is missing from ALLOWED.
Usage: check_layers.py SRC_DIR
"""
import pathlib
import re
import sys

CORE, OS, ARCHIVE, PRINTING, TERM, UI = (
    "platform/core", "platform/os", "platform/archive", "platform/printing", "platform/term", "platform/ui")
DOMAIN, XBASE, STORE, SHELL = "domain", "store/xbase", "store", "shell"
ENTRY, TAX, INTERCHANGE, PAYMENTS, PRINT = "entry", "tax", "interchange", "payments", "print"
PROGRAM = "program"  # src/main.cpp and the generated headers

# Each library and the libraries it may include.
ALLOWED = {
    CORE: set(),
    DOMAIN: {CORE},
    OS: {CORE},
    ARCHIVE: {CORE, OS},
    PRINTING: {CORE, OS},
    TERM: {CORE},
    UI: {CORE, TERM},
    XBASE: {CORE, OS},
    STORE: {CORE, OS, PRINTING, XBASE, DOMAIN},
    SHELL: {CORE, OS, ARCHIVE, PRINTING, TERM, UI, XBASE, STORE, DOMAIN},
    ENTRY: {CORE, OS, TERM, UI, XBASE, STORE, SHELL, DOMAIN},
    TAX: {CORE, OS, TERM, UI, XBASE, STORE, SHELL, ENTRY, DOMAIN},
    INTERCHANGE: {CORE, OS, TERM, UI, XBASE, STORE, SHELL, ENTRY, DOMAIN},
    PAYMENTS: {CORE, OS, PRINTING, TERM, UI, XBASE, STORE, SHELL, DOMAIN},
    PRINT: {CORE, OS, PRINTING, TERM, UI, XBASE, STORE, SHELL, ENTRY, PAYMENTS, DOMAIN},
    PROGRAM: {SHELL, ENTRY, TAX, INTERCHANGE, PAYMENTS, PRINT},
}

# (files, library they never include, why): files are a library, or a
# regular expression on paths under src when it starts with "^".
NEVER = [
    (CORE, OS, "the core is values and text: every system call goes through the Os seam above it"),
    (DOMAIN, OS, "the rules are pure: no file, no clock, no environment"),
    (DOMAIN, XBASE, "the rules are pure: values in, values out, no table"),
    (DOMAIN, STORE, "the rules are pure: values in, values out, no table"),
    (DOMAIN, TERM, "the rules are pure: they draw nothing"),
    (DOMAIN, UI, "the rules are pure: they draw nothing"),
    (XBASE, STORE, "the engine knows no program table"),
    (XBASE, SHELL, "the engine reads no session variable of the program"),
    (UI, XBASE, "widgets open no table"),
    (UI, STORE, "widgets open no table"),
    (UI, SHELL, "widgets take their colours and window state from typed session parts, not the shell's variables"),
    (TERM, UI, "cells and keys know no widget"),
    (STORE, TERM, "the store speaks to the user only through its notices"),
    (STORE, UI, "the store speaks to the user only through its notices"),
    (PAYMENTS, INTERCHANGE, "payments never reach the export"),
    (PAYMENTS, TAX, "the DARFs take their figures from the domain, not the session's computation"),
    (PAYMENTS, ENTRY, "the DARFs declare no screen or list of the declaration"),
    (INTERCHANGE, TAX, "the export writes the values the computation left, it computes none"),
    (INTERCHANGE, PRINTING, "the export prints nothing"),
    (r"^interchange/(?!export)", TERM, "the export's document writers never draw a screen (only its run, export*)"),
    (r"^interchange/(?!export)", UI, "the export's document writers never draw a screen (only its run, export*)"),
]

# Libraries whose files include each other in no cycle.
ACYCLIC = {CORE, DOMAIN, OS, XBASE, STORE}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SUBSYSTEM = re.compile(r"kx_subsystem\(\s*(\w+)([^)]*)\)")


def libraries(src: pathlib.Path):
    """Library folder -> (CMake name, linked kx_ libraries)."""
    out = {}
    for cm in src.rglob("CMakeLists.txt"):
        m = SUBSYSTEM.search(cm.read_text(encoding="utf-8"))
        if m:
            folder = cm.parent.relative_to(src).as_posix()
            out[folder] = ("kx_" + m.group(1), set(re.findall(r"\bkx_\w+", m.group(2))))
    return out


def library_of(rel: str, folders) -> str:
    best = ""
    for folder in folders:
        if rel.startswith(folder + "/") and len(folder) > len(best):
            best = folder
    return best or PROGRAM


def violations(src: pathlib.Path):
    libs = libraries(src)
    folders = list(libs)
    for folder in sorted(folders):
        if folder not in ALLOWED:
            yield f"{folder}: a library missing from the table of allowed links"
    used = {folder: set() for folder in folders}
    edges = {}  # library -> module -> modules of the same library it includes
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(src).as_posix()
        mine = library_of(rel, folders)
        module = rel.rsplit(".", 1)[0]
        for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if "/" not in target:
                continue  # generated headers (version.h) and system headers
            theirs = library_of(target, folders)
            if theirs == PROGRAM:
                yield f"{rel}: includes \"{target}\", which belongs to no library"
                continue
            if theirs == mine:
                other = target.rsplit(".", 1)[0]
                if other != module:
                    edges.setdefault(mine, {}).setdefault(module, set()).add(other)
                continue
            if mine in used:
                used[mine].add(theirs)
            for files, never, why in NEVER:
                hit = re.search(files, rel) if files.startswith("^") else mine == files
                if hit and theirs == never:
                    yield f"{rel}: includes \"{target}\" of {theirs}, which {mine} never includes: {why}"
            if theirs not in ALLOWED.get(mine, set()):
                yield f"{rel}: includes \"{target}\" of {theirs}, not among the links allowed to {mine}"
    names = {folder: libs[folder][0] for folder in folders}
    for folder in sorted(folders):
        linked = libs[folder][1]
        wanted = {names[u] for u in used[folder]}
        for extra in sorted(linked - wanted):
            yield f"{folder}: links {extra} but includes none of its headers"
        for missing in sorted(wanted - linked):
            yield f"{folder}: includes headers of {missing} but does not link it"
    for lib, graph in sorted(edges.items()):
        if lib not in ACYCLIC:
            continue
        for cycle in cycles(graph):
            yield f"{lib}: files include each other in a cycle: {' -> '.join(cycle)}"


def cycles(graph):
    """One cycle per strongly connected group of more than one module."""
    index, low, stack, on, out, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                out.append(path_through(graph, sorted(group)))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return out


def path_through(graph, group):
    """A closed path from the group's first module back to it."""
    start, members = group[0], set(group)
    prev, queue = {start: None}, [start]
    while queue:
        v = queue.pop(0)
        for w in sorted(graph.get(v, ())):
            if w == start:
                path = [v]
                while prev[path[-1]] is not None:
                    path.append(prev[path[-1]])
                return list(reversed(path)) + [start]
            if w in members and w not in prev:
                prev[w] = v
                queue.append(w)
    return group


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
