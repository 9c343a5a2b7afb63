#!/usr/bin/env python3
"""Lists every store class a screen's collaborators name.

A screen gets flows, lookups and records through its `Collaborators`; the
root keeps the stores. So in src/features and src/ui, a header that holds a
`...Collaborators` struct, or is itself a `*collaborators*.h`, neither
forward-declares a class of the store (one defined under src/core/store)
nor holds a pointer or reference to one in that struct. Prints one line
per finding and nothing when there is none.
"""
import os
import re
import sys

DEFINITION = re.compile(r"^(?:class|struct)\s+(\w+)(?:\s+final)?\s*(?::[^;]*)?$", re.MULTILINE)
FORWARD = re.compile(r"^[ \t]*(?:class|struct)\s+(\w+)\s*;", re.MULTILINE)
COLLABORATORS = re.compile(r"\bstruct\s+\w*Collaborators\b[^;{]*\{")


def headers(root, folders):
    for top in folders:
        for folder, _, files in sorted(os.walk(os.path.join(root, top))):
            for name in sorted(files):
                if name.endswith(".h"):
                    path = os.path.join(folder, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        yield path, f.read()


def struct_bodies(text):
    for start in COLLABORATORS.finditer(text):
        depth, at = 1, start.end()
        while at < len(text) and depth:
            depth += {"{": 1, "}": -1}.get(text[at], 0)
            at += 1
        yield start.end(), at


def main(root):
    def defined(folders):
        return {m.group(1) for _, text in headers(root, folders) for m in DEFINITION.finditer(text)}

    # A name the store shares with a class elsewhere (the sale Transaction
    # and the store's own) is not told apart by its name alone.
    core = [os.path.join("src/core", f) for f in sorted(os.listdir(os.path.join(root, "src/core")))]
    stores = defined(["src/core/store"]) - defined([f for f in core if not f.endswith("/store")])
    if not stores:
        return 0
    held = re.compile(r"\b(" + "|".join(sorted(stores)) + r")\b\s*(?:const\s*)?[*&]")
    found = 0
    for path, text in headers(root, ["src/features", "src/ui"]):
        bodies = list(struct_bodies(text))
        if not bodies and "collaborators" not in os.path.basename(path):
            continue
        where = os.path.relpath(path, root)
        hits = [(m.start(), f"declares the store class {m.group(1)}")
                for m in FORWARD.finditer(text) if m.group(1) in stores]
        for begin, end in bodies or [(0, len(text))]:
            hits += [(begin + m.start(), f"collaborators hold {m.group(1)}") for m in held.finditer(text[begin:end])]
        for at, what in sorted(hits):
            print(f"{where}:{text.count(chr(10), 0, at) + 1}: {what}")
            found += 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
