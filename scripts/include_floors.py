#!/usr/bin/env python3
"""Lists every include that runs up the house's floors.

The floors, lowest first; a file may include its own floor and those below
it, never one above (docs/architecture.md states the same table):

    utils < config < models < store < {cloud, p2p, printing, billing}
      < {providers, realtime} < {services, sync} < orders < ui < features < app

A core folder is named by its own name ("store/...", or "core/store/..."
where a screen's include path would allow it). On the features' floor a
feature includes only its own folder: the shell, which hosts the pages, is
the one feature that includes others. Prints one line per upward or
sideways include and nothing when there is none.
"""
import os
import re
import sys

FLOORS = [
    ["utils"],
    ["config"],
    ["models"],
    ["store"],
    ["cloud", "p2p", "printing", "billing"],
    ["providers", "realtime"],
    ["services", "sync"],
    ["orders"],
    ["ui"],
    ["features"],
    ["app"],
]
LEVEL = {name: level for level, names in enumerate(FLOORS) for name in names}
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include\s+"(?:core/)?([A-Za-z_]+)/([A-Za-z_]+/)?', re.MULTILINE)
HOST = "shell"


def floor_of(path):
    parts = os.path.normpath(path).split(os.sep)
    if "src" not in parts:
        return None
    below = parts[parts.index("src") + 1 :]
    if len(below) >= 3 and below[0] == "core":
        return below[1]
    if len(below) >= 2 and below[0] in ("ui", "features", "app"):
        return below[0]
    return None


def feature_of(path):
    parts = os.path.normpath(path).split(os.sep)
    below = parts[parts.index("src") + 1 :]
    return below[1] if len(below) >= 3 and below[0] == "features" else None


def main(root):
    found = 0
    for folder, _, files in sorted(os.walk(os.path.join(root, "src"))):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            floor = floor_of(path)
            if floor not in LEVEL:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            feature = feature_of(path)
            for include in INCLUDE.finditer(text):
                target = include.group(1)
                line = text.count("\n", 0, include.start()) + 1
                if target in LEVEL and LEVEL[target] > LEVEL[floor]:
                    print(f"{os.path.relpath(path, root)}:{line}: {floor} includes {target}")
                    found += 1
                elif feature and feature != HOST and target == "features":
                    other = (include.group(2) or "").rstrip("/")
                    if other != feature:
                        print(f"{os.path.relpath(path, root)}:{line}: features/{feature} includes features/{other}")
                        found += 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
