#!/usr/bin/env python3
"""Checks that the program's includes point one way.

Folders form layers, lowest first:
    platform -> foundation -> sqlite -> model -> store -> interchange, sync
        -> widgets (the kit) -> windows (mainwindow, entries, accounts, ...) -> app (the shell)
A file may include headers of its own layer and of the layers below it, never of a layer above;
platform/ includes nothing of ours at all. A window folder reaches another window folder only
through its interfaces (headers named ...Services.h), so that each can be read alone; the one
exception is a window made of parts in folders of their own (the document window's register and
accounts list), whose folder may use its parts' classes while the parts reach it only through its
interfaces. Units (a header with the sources that implement it) must not include each other,
directly or through others: every include cycle is reported. No source folder holds more than
MAX_UNITS units, so that a newcomer finds a file among few names.

Usage: check-layers.py [source root]. Prints each fault and exits with 1 when there is one.
"""

import os
import re
import sys

WINDOW_FOLDERS = ["mainwindow", "register", "accountslist", "reconcile", "entries", "accounts", "schedules", "filters",
                  "reports", "checks", "importpreview", "contacts", "syncwindow"]
# The window folders that are parts of other windows: their owners may use their classes. The import
# preview lists its entries in a register of its own.
WINDOW_PARTS = {"register": ("mainwindow", "importpreview"), "accountslist": ("mainwindow",)}
MAX_UNITS = 40
# What one window folder may include of another: the interfaces it declares for the others.
INTERFACE_SUFFIX = "Services.h"

LAYERS = [
    ["platform"],
    ["foundation"],
    ["sqlite"],
    ["model"],
    ["store"],
    ["interchange", "sync"],
    ["widgets"],
    WINDOW_FOLDERS,
    ["app"],
]
LEVEL = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = (".h", ".cpp")


def project_files(root):
    for folder in LEVEL:
        top = os.path.join(root, folder)
        for directory, _, names in os.walk(top):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root)


def includes_of(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as file:
        return [name for name in INCLUDE.findall(file.read()) if name.split("/")[0] in LEVEL]


def unit_of(path, includes):
    """A header is its own unit; a source belongs to the header of its name, else the first it includes."""
    stem, suffix = os.path.splitext(path)
    if suffix == ".h":
        return path
    own = stem + ".h"
    if own in includes or not includes:
        return own
    return includes[0]


def layer_faults(files):
    faults = []
    for path, includes in files.items():
        folder = path.split("/")[0]
        for name in includes:
            target = name.split("/")[0]
            if folder == "platform" and target != "platform":
                faults.append(f"{path}: platform/ includes nothing of ours, but includes {name}")
            elif LEVEL[target] > LEVEL[folder]:
                faults.append(f"{path}: {folder}/ is below {target}/, but includes {name}")
            elif (folder in WINDOW_FOLDERS and target in WINDOW_FOLDERS and target != folder
                  and not name.endswith(INTERFACE_SUFFIX) and folder not in WINDOW_PARTS.get(target, ())):
                faults.append(f"{path}: {folder}/ reaches {target}/ only through its interfaces "
                              f"(...{INTERFACE_SUFFIX}), but includes {name}")
    return faults


def crowded_folders(paths):
    """Folders holding more than MAX_UNITS units (a header and its sources count once)."""
    units = {}
    for path in paths:
        directory, name = os.path.split(path)
        units.setdefault(directory, set()).add(os.path.splitext(name)[0])
    return [f"{directory}/ holds {len(names)} units, more than {MAX_UNITS}: split it into folders"
            for directory, names in sorted(units.items()) if len(names) > MAX_UNITS]


def cycles(graph):
    """Strongly connected components of more than one unit (Tarjan, iterative)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    files = {path: includes_of(root, path) for path in project_files(root)}
    faults = layer_faults(files) + crowded_folders(files)

    graph = {}
    for path, includes in files.items():
        unit = unit_of(path, includes)
        for name in includes:
            if name != unit:
                graph.setdefault(unit, set()).add(name)
    for component in cycles(graph):
        faults.append("include cycle between " + ", ".join(component))

    for fault in faults:
        print(fault)
    print(f"{len(files)} files checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
