#!/usr/bin/env python3
"""Lists the folder-to-folder includes under src/ and fails on an upward
include or a cycle between folders.

Each folder sits on a layer; a folder may include its own files and those of
folders on lower layers. Folders on the same layer are peers and never
include each other (screens meet in the shell). The layout-file library is a
deliverable of its own and uses only `common` and the typed order rows of
`model` (it writes orders through their row writers).

  tools/check_layers.py          report; exit 1 on a violation
  tools/check_layers.py --list   also print every folder-to-folder edge
"""
import collections
import os
import re
import sys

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
# Folders that may use only the folders listed.
ONLY = {
    "leiautex": {"common", "model"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path, src):
    rel = os.path.relpath(path, src)
    return rel.split(os.sep)[0]


def edges(src):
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


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    src = os.path.join(root, "src")
    found = edges(src)
    bad = []
    for (a, b), where in sorted(found.items()):
        if a in ONLY:
            ok = b in ONLY[a]
        elif b in ONLY:
            ok = False
        elif a not in LAYERS or b not in LAYERS:
            bad.append(f"folder without a layer: {a} -> {b} ({where[0]})")
            continue
        else:
            ok = LAYERS[b] < LAYERS[a]
        if not ok:
            bad.append(f"{a} -> {b} not allowed:\n    " + "\n    ".join(where))
    for c in cycles(found):
        bad.append("cycle: " + " -> ".join(c))
    if "--list" in sys.argv:
        for (a, b), where in sorted(found.items()):
            print(f"{a} -> {b}: {len(where)}")
    for line in bad:
        print(line)
    if bad:
        print(f"{len(bad)} layer violation(s)")
        return 1
    print("layers: no upward include, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
