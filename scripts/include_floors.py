#!/usr/bin/env python3
"""Lists every include that runs up the house's floors.

The floors, lowest first; a file may include its own floor and those below
it, never one above (docs/architecture.md states the same table):

    utils < config < models < store < {cloud, p2p, printing, billing}
      < {providers, realtime} < {services, sync} < orders < ui < features < app

An include is judged by the file it reaches, however it is spelled: a quoted
name is looked up beside the including file first, as the compiler does, and
"../store/..." is followed to where it leads; a quoted or angle-bracket name
is then looked up on the include path of the including file's library
(src/core for qiv_core; the ui, features and app folders and src/core for
qiv_ui). A name that reaches no file is judged by its first folder ("store/...",
or "core/store/..."), so a header not written yet is judged too; an
angle-bracket name that reaches no file of the till is a library's and left
alone. On the features' floor a feature includes only its own folder: the
shell, which hosts the pages, is the one feature that includes others. Prints
one line per upward or sideways include and nothing when there is none.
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
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"\n]+)[>"]', re.MULTILINE)
UI_ROOTS = ("ui", "features", "app")
HOST = "shell"


def below_src(path):
    parts = os.path.normpath(path).split(os.sep)
    if "src" not in parts:
        return None
    return parts[len(parts) - 1 - parts[::-1].index("src") + 1 :]


def floor_of(path):
    below = below_src(path)
    if below is None:
        return None
    if len(below) >= 3 and below[0] == "core":
        return below[1]
    if len(below) >= 2 and below[0] in UI_ROOTS:
        return below[0]
    return None


def feature_of(path):
    below = below_src(path)
    return below[1] if below and len(below) >= 3 and below[0] == "features" else None


def reached_file(root, including, quote, name):
    """The file an include reaches, or None when it reaches none of the till's."""
    here = os.path.dirname(including)
    if quote == '"':
        beside = os.path.normpath(os.path.join(here, name))
        if name.startswith(("./", "../")) or os.path.isfile(beside):
            return beside
    src = os.path.join(root, "src")
    search = [os.path.join(src, "core")]
    if floor_of(including) in UI_ROOTS:
        search.insert(0, src)
    for folder in search:
        candidate = os.path.normpath(os.path.join(folder, name))
        if folder == src and name.split("/")[0] not in UI_ROOTS:
            continue
        if os.path.isfile(candidate):
            return candidate
    return None


def target_of(root, including, quote, name):
    """(floor, feature) of what the include reaches; (None, None) when it
    is none of the till's floors."""
    reached = reached_file(root, including, quote, name)
    if reached is not None:
        return floor_of(reached), feature_of(reached)
    if quote == "<" or name.startswith(("./", "../")):
        return None, None
    parts = name.split("/")
    if parts[0] == "core":
        parts = parts[1:]
    if len(parts) < 2 or parts[0] not in LEVEL:
        return None, None
    feature = parts[1] if parts[0] == "features" and len(parts) >= 3 else None
    return parts[0], feature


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
                target, other = target_of(root, path, include.group(1), include.group(2).strip())
                if target not in LEVEL:
                    continue
                line = text.count("\n", 0, include.start()) + 1
                if LEVEL[target] > LEVEL[floor]:
                    print(f"{os.path.relpath(path, root)}:{line}: {floor} includes {target}")
                    found += 1
                elif feature and feature != HOST and target == "features" and other != feature:
                    print(f"{os.path.relpath(path, root)}:{line}: features/{feature} includes features/{other or ''}")
                    found += 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
