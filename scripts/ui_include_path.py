#!/usr/bin/env python3
"""Lists every folder on qiv_ui's own include path from which a screen
could include the store.

A screen reaches core through qiv_core's include path (src/core), where
`#include "store/..."` is caught by its own rule. qiv_ui adds only folders
under which neither "core/store/" nor "store/" resolves: src/ itself would
make `#include "core/store/..."` compile from a screen. The folders are read
from the `target_include_directories(qiv_ui ...)` and `include_directories`
calls of the top CMakeLists.txt and src/CMakeLists.txt; the build folder of
links that src/CMakeLists.txt makes (QIV_UI_INCLUDE_DIR) holds one link per
name in QIV_UI_INCLUDE_ROOTS. Prints one line per such folder and nothing
when there is none.
"""
import os
import re
import sys

CALL = re.compile(r"\b(target_include_directories\s*\(\s*qiv_ui\b|include_directories\s*\()([^)]*)\)", re.IGNORECASE)
SET = re.compile(r"\bset\s*\(\s*(\w+)\s+([^)]*)\)", re.IGNORECASE)
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "BEFORE", "AFTER", "SYSTEM"}
LINKS = "${QIV_UI_INCLUDE_DIR}"
REACHES = ("core/store", "store")


def main(root):
    found = 0
    for listfile, here in (("CMakeLists.txt", "."), ("src/CMakeLists.txt", "src")):
        path = os.path.join(root, listfile)
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        values = {m.group(1): m.group(2).split() for m in SET.finditer(text)}
        roots = values.get("QIV_UI_INCLUDE_ROOTS", [])
        sources = {
            "${CMAKE_CURRENT_SOURCE_DIR}": here,
            "${CMAKE_SOURCE_DIR}": ".",
            "${PROJECT_SOURCE_DIR}": ".",
        }
        for call in CALL.finditer(text):
            line = text.count("\n", 0, call.start()) + 1
            for folder in call.group(2).split():
                if folder in KEYWORDS or folder == "qiv_ui":
                    continue
                if folder == LINKS:
                    reached = [r for r in REACHES if r.split("/")[0] in roots
                               and os.path.isdir(os.path.join(root, "src", r))]
                else:
                    local = folder
                    for name, value in sources.items():
                        local = local.replace(name, value)
                    reached = [r for r in REACHES if os.path.isdir(os.path.join(root, local, r))]
                if reached:
                    print(f"{listfile}:{line}: qiv_ui's include path has {folder}, so"
                          f" #include \"{reached[0]}/...\" compiles from a screen")
                    found += 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
