#!/usr/bin/env python3
"""Lists the folder-to-folder includes and target links under src/ and fails
on an upward include or link, on a cycle between folders, or on a folder
that is not its own build target.

Each folder sits on a layer; a folder may include its own files and those of
folders on lower layers, and its target links only the targets of those
folders. Folders on the same layer are peers and never include each other:
the screen folders meet in the shell, through the seams of `screens`.
`common/ui` (the widgets both deliverables share) and the layout-file
library (which writes orders through the typed rows of `model`) use only
what ONLY lists.

  tools/check_layers.py              report; exit 1 on a violation
  tools/check_layers.py --list       also print every folder-to-folder edge
  tools/check_layers.py --root DIR   check DIR/src instead of this tree's
"""
import collections
import os
import re
import sys

# Lowest first. Engines (up to `app`) have no widgets; `screens` holds what
# the screen folders share and their seams; `shell` holds the program.
LAYERS = {
    "common": 0,
    "database": 1,
    "model": 1,
    "rules": 2,
    "orders": 3,
    "app": 4,
    "screens": 5,
    "admin": 6,
    "inquiries": 6,
    "order_entry": 6,
    "reports": 6,
    "shortages": 6,
    "shell": 7,
}
# Folders that may use only the folders listed (and nothing uses them but
# the folders above them, for `common/ui`, or nothing at all, for the
# library, which the program loads at run time).
ONLY = {
    "common/ui": {"common"},
    "leiautex": {"common", "common/ui", "model"},
}
# `common/ui` is below every screen and above every engine.
UI_LAYER = LAYERS["app"] + 0.5
# Sub-folders that are folders of their own.
SUBFOLDERS = {"common/ui"}
# The library is several targets of its own; every other folder is one
# target named after it.
OWN_TARGETS = {"leiautex"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
CMAKE_CALL = re.compile(r'\b(add_library|add_executable|target_link_libraries|target_sources)\s*\(([^)]*)\)',
                        re.S)


def folder_of(path, src):
    parts = os.path.relpath(path, src).split(os.sep)
    if len(parts) > 2 and "/".join(parts[:2]) in SUBFOLDERS:
        return "/".join(parts[:2])
    return parts[0]


def target_name(folder):
    return "vesk_" + folder.replace("/", "_")


def include_edges(src):
    found = collections.defaultdict(list)
    for d, _, files in os.walk(src):
        for f in sorted(files):
            if not f.endswith((".h", ".cpp")):
                continue
            path = os.path.join(d, f)
            here = folder_of(path, src)
            with open(path, encoding="utf-8", errors="replace") as fh:
                for n, line in enumerate(fh, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    inc = m.group(1)
                    for cand in (os.path.join(d, inc), os.path.join(src, inc)):
                        cand = os.path.normpath(cand)
                        if os.path.exists(cand):
                            there = folder_of(cand, src)
                            if there != here:
                                found[(here, there)].append(
                                    f"{os.path.relpath(path, src)}:{n}: {inc}")
                            break
    return found


def cmake_calls(src):
    """(folder, file, command, arguments) of every target command."""
    calls = []
    for d, _, files in os.walk(src):
        if "CMakeLists.txt" not in files:
            continue
        path = os.path.join(d, "CMakeLists.txt")
        here = folder_of(os.path.join(d, "x"), src) if d != src else "src"
        with open(path, encoding="utf-8") as fh:
            text = re.sub(r"#[^\n]*", "", fh.read())
        for m in CMAKE_CALL.finditer(text):
            calls.append((here, os.path.relpath(path, src), m.group(1), m.group(2).split()))
    return calls


def link_edges(src, bad):
    calls = cmake_calls(src)
    owner = {}
    for here, where, cmd, args in calls:
        if cmd in ("add_library", "add_executable") and args:
            if here == "src":
                bad.append(f"{where}: target {args[0]} defined outside its folder")
            owner[args[0]] = here
    found = collections.defaultdict(list)
    for here, where, cmd, args in calls:
        if cmd not in ("target_link_libraries", "target_sources") or not args:
            continue
        target = args[0]
        if target in owner and owner[target] != here:
            bad.append(f"{where}: {cmd} on {target}, a target of {owner[target]}")
        if cmd == "target_sources":
            continue
        for lib in args[1:]:
            if lib in owner and owner[lib] != owner.get(target):
                found[(owner.get(target), owner[lib])].append(f"{where}: {target} -> {lib}")
    for folder in LAYERS:
        if folder in OWN_TARGETS or not os.path.isdir(os.path.join(src, folder)):
            continue
        mine = sorted(t for t, f in owner.items() if f == folder and t.startswith("vesk_"))
        if mine != [target_name(folder)]:
            bad.append(f"{folder}: one library target {target_name(folder)} expected, found {mine or 'none'}")
    for folder in SUBFOLDERS:
        if os.path.isdir(os.path.join(src, folder)) and owner.get(target_name(folder)) != folder:
            bad.append(f"{folder}: library target {target_name(folder)} expected")
    return found


def allowed(a, b):
    if a in ONLY:
        return b in ONLY[a]
    if b in ONLY:
        return b == "common/ui" and LAYERS.get(a, -1) > UI_LAYER
    return LAYERS[b] < LAYERS[a]


def cycles(found):
    graph = collections.defaultdict(set)
    for a, b in found:
        graph[a].add(b)
    out, state = [], {}

    def visit(node, stack):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph[node]):
            if state.get(nxt) == 1:
                out.append(stack[stack.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt, stack)
        stack.pop()
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node, [])
    return out


def check(src, bad, edges, what):
    for (a, b), where in sorted(edges.items()):
        known = lambda f: f in LAYERS or f in ONLY
        if not known(a) or not known(b):
            bad.append(f"folder without a layer: {a} -> {b} ({where[0]})")
        elif not allowed(a, b):
            bad.append(f"{what} {a} -> {b} not allowed:\n    " + "\n    ".join(where))
    for c in cycles(edges):
        bad.append(f"{what} cycle: " + " -> ".join(c))


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if "--root" in argv:
        root = argv[argv.index("--root") + 1]
    src = os.path.join(root, "src")
    bad = []
    includes = include_edges(src)
    links = link_edges(src, bad)
    check(src, bad, includes, "include")
    check(src, bad, links, "link")
    if "--list" in argv:
        for (a, b), where in sorted(includes.items()):
            print(f"{a} -> {b}: {len(where)} include(s)")
        for (a, b), where in sorted(links.items()):
            print(f"{a} -> {b}: links " + ", ".join(w.split(": ", 1)[1] for w in where))
    for line in bad:
        print(line)
    if bad:
        print(f"{len(bad)} layer violation(s)")
        return 1
    print("layers: no upward include or link, no cycle, one target per folder")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
