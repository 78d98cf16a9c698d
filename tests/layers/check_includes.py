#!/usr/bin/env python3
"""Fails when a file under src/<layer>/ includes a header of a layer it does not stand on.

Every file counts: the program's sources, unit tests, test support headers and
benchmarks. The layers and what each stands on are read from the ZEMBRA_LAYERS list of
the given CMakeLists.txt, so the check follows the build's own order.

Usage: check_includes.py CMAKELISTS SRC_DIR
"""
import os
import re
import sys


def read_layers(cmakelists):
    text = open(cmakelists, encoding="utf-8").read()
    block = re.search(r"set\(ZEMBRA_LAYERS(.*?)\)", text, re.S)
    if not block:
        sys.exit(f"{cmakelists}: no ZEMBRA_LAYERS list")
    below = {}
    for entry in re.findall(r'"([^"]+)"', block.group(1)):
        name, _, under = entry.partition(":")
        below[name] = [b for b in under.split(",") if b]
    return below


def reachable(layer, below):
    """The layer itself and every layer it stands on, directly or through others."""
    seen, todo = set(), [layer]
    while todo:
        current = todo.pop()
        if current in seen:
            continue
        seen.add(current)
        todo.extend(below.get(current, []))
    return seen


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    cmakelists, src = sys.argv[1], sys.argv[2]
    below = read_layers(cmakelists)
    include = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"', re.M)
    faults = []
    checked = 0
    for layer in sorted(below):
        allowed = reachable(layer, below)
        folder = os.path.join(src, layer)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            checked += 1
            text = open(path, encoding="utf-8", errors="replace").read()
            for target in include.findall(text):
                if target in below and target not in allowed:
                    faults.append(f"{path}: {layer}/ includes {target}/, a layer above it")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{checked} files, no include of a higher layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
