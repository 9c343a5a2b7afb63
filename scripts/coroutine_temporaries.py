#!/usr/bin/env python3
"""Lists statements of a coroutine that GCC 12 would compile wrongly.

In a statement that contains `co_await`, GCC 12 destroys a lambda's captured
copies and a braced aggregate temporary twice (seen with g++ 12.2: a QPointer
captured that way dropped its guard's count once too often and corrupted the
heap of a release build). Such a lambda or aggregate must be named in a
statement of its own first. Captures of `this` and by reference are plain
pointers and harmless; so is an empty `{}`. It also destroys the result of a
co_await that is an operand of `?:` twice (a shared QString's count dropped
once per call until the string was freed while still held); such a choice is
written as an `if`.

Prints one line per offending statement and nothing when there is none.
"""
import os
import re
import sys

KEYWORDS = {"mutable", "const", "noexcept", "else", "do", "try", "return", "co_return", "co_yield"}


def blank_literals(text):
    """Comments and string/char literals as spaces, line breaks kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(text[i])
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
        elif text[i] in "\"'" and not (text[i] == "'" and i > 0 and text[i - 1].isalnum()):
            quote, j = text[i], i + 1
            while j < n and text[j] != quote:
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(text[i] + re.sub(r"[^\n]", " ", text[i + 1 : j - 1]) + text[j - 1])
            i = j
            continue
        else:
            out.append(text[i])
            i += 1
            continue
        out.append(re.sub(r"[^\n]", " ", text[i:j]))
        i = j
    return "".join(out)


def statements_with_co_await(text):
    """(offset, statement) for each statement holding a co_await."""
    for found in re.finditer(r"\bco_await\b", text):
        start, depth = found.start(), 0
        while start > 0:
            c = text[start - 1]
            if c in ")]":
                depth += 1
            elif c in "{};" and depth == 0:
                break
            elif c == "}":
                depth += 1
            elif c in "([{":
                if depth == 0:
                    break
                depth -= 1
            start -= 1
        end, depth = found.end(), 0
        while end < len(text):
            c = text[end]
            if c in "([{":
                depth += 1
            elif c in ")]}":
                depth -= 1
                if depth < 0:
                    break
            elif c == ";" and depth == 0:
                break
            end += 1
        yield found.start(), text[start:end]


def group_around(statement, at):
    """The text of the innermost bracket group holding offset `at`."""
    start, depth = at, 0
    while start > 0:
        c = statement[start - 1]
        if c in ")]}":
            depth += 1
        elif c in "([{":
            if depth == 0:
                break
            depth -= 1
        start -= 1
    end, depth = at, 0
    while end < len(statement):
        c = statement[end]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                break
            depth -= 1
        end += 1
    return statement[start:end]


def hazards(statement):
    found = []
    for choice in re.finditer(r"\?", statement):
        if re.search(r"\bco_await\b", group_around(statement, choice.start())):
            found.append("co_await inside ?:")
            break
    for lam in re.finditer(r"\[([^\[\]]*)\]\s*(\(|mutable\b|\{|->)", statement):
        before = statement[: lam.start()].rstrip()
        if before and before[-1] not in "(,=?:{" and not before.endswith("return"):
            continue  # a subscript, not a lambda
        captures = [c.strip() for c in lam.group(1).split(",") if c.strip()]
        if any(c != "this" and not c.startswith("&") for c in captures):
            found.append("lambda capturing [" + ", ".join(captures) + "]")
    # A lambda's return type is followed by its body, not by a temporary.
    bare = re.sub(r"->\s*[\w:<>,\s]+?\{", "->{", statement)
    for brace in re.finditer(r"([A-Za-z_][\w:<>]*|\(|,)\s*\{(\s*\})?", bare):
        token, empty = brace.group(1), brace.group(2)
        if empty or token in KEYWORDS or token == "->":
            continue
        found.append("braced temporary" + ("" if token in "(," else " " + token))
    return found


def main(roots):
    for root in roots:
        for folder, _, files in sorted(os.walk(root)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    raw = f.read()
                text = blank_literals(raw)
                for offset, statement in statements_with_co_await(text):
                    why = hazards(statement)
                    if why:
                        line = raw.count("\n", 0, offset) + 1
                        print(f"{path}:{line}: {'; '.join(sorted(set(why)))}")


if __name__ == "__main__":
    main(sys.argv[1:] or ["src", "tests", "bench"])
