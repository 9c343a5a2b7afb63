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

The whole statement counts, however deep the co_await sits in it: a lambda
handed to the outer call of `run(wrap(co_await read()), [guard] { })` is
destroyed twice as surely as one beside the co_await. A statement ends at its
`;`, at the block around it, or at the parentheses of an `if`, `for`,
`while` or `switch` whose condition holds the co_await.

Prints one line per offending statement and nothing when there is none.
"""
import os
import re
import sys

KEYWORDS = {"mutable", "const", "noexcept", "else", "do", "try", "return", "co_return", "co_yield"}
# Words after which a "{" opens a block rather than a braced temporary.
BLOCK_WORDS = {"mutable", "const", "noexcept", "else", "do", "try", "override", "final"}
CONTROL = re.compile(r"(?:\b(?:if|while|for|switch|catch)|\bif\s+constexpr)\s*$")
TRAILING_RETURN = re.compile(r"->\s*[\w:<>,\s*&]+$")
RAW_STRING = re.compile(r'(?:u8|u|U|L)?R"([^()\\\s]{0,16})\(')
PREFIXED_QUOTE = re.compile(r"(?:u8|u|U|L)(?=['\"])")
NUMBER_TAIL = re.compile(r"[\w.']*$")


def identifier_char(c):
    return c.isalnum() or c == "_"


def digit_separator(text, i):
    """True when the ' at `i` sits inside a number (1'000, 0xFF'FF)."""
    token = NUMBER_TAIL.search(text, 0, i).group(0)
    return bool(token) and token[0].isdigit()


def blank_literals(text):
    """Comments and string/char literals as spaces, line breaks kept.

    Literals with a prefix (u'/', U'x', L'x', u8'x', u8"...", LR"(...)")
    are literals too; a ' inside a number is a digit separator."""
    out = []
    i, n = 0, len(text)
    while i < n:
        at_word_start = i == 0 or not identifier_char(text[i - 1])
        raw = RAW_STRING.match(text, i) if at_word_start else None
        prefix = PREFIXED_QUOTE.match(text, i) if at_word_start and not raw else None
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
        elif raw:
            end = text.find(")" + raw.group(1) + '"', raw.end())
            j = n if end < 0 else end + len(raw.group(1)) + 2
        elif prefix or text[i] == '"' or (text[i] == "'" and not digit_separator(text, i)):
            start = prefix.end() if prefix else i
            out.append(text[i:start])
            quote, j = text[start], start + 1
            while j < n and text[j] != quote and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(quote + re.sub(r"[^\n]", " ", text[start + 1 : j - 1]) + text[j - 1])
            i = j
            continue
        else:
            out.append(text[i])
            i += 1
            continue
        out.append(re.sub(r"[^\n]", " ", text[i:j]))
        i = j
    return "".join(out)


def matching_open(text, close):
    """Offset of the bracket that the one at `close` closes, or -1."""
    depth = 0
    for k in range(close, -1, -1):
        c = text[k]
        if c in ")]}":
            depth += 1
        elif c in "([{":
            depth -= 1
            if depth == 0:
                return k
    return -1


def opens_block(text, brace):
    """True when the "{" at `brace` opens a block or a lambda's body, not a
    braced temporary."""
    before = text[:brace].rstrip()
    if not before or before[-1] in ";{}:)]":
        return True
    if TRAILING_RETURN.search(before):
        return True
    word = re.search(r"\w+$", before)
    return bool(word) and word.group(0) in BLOCK_WORDS


def statement_around(text, at):
    """(start, end) of the whole statement holding offset `at`."""
    start, depth, nested, control = at, 0, 0, False
    while start > 0:
        c = text[start - 1]
        if c in ")]":
            depth += 1
        elif c == "}":
            if depth == 0 and nested == 0:
                # A block that ends here ends the statement before this one;
                # a braced temporary belongs to this one.
                brace = matching_open(text, start - 1)
                if brace < 0 or opens_block(text, brace):
                    break
                start = brace
                continue
            depth += 1
        elif c in "([{":
            if depth > 0:
                depth -= 1
            elif c == "{" and opens_block(text, start - 1):
                break
            elif c == "(" and CONTROL.search(text, 0, start - 1):
                control = True
                break
            else:
                nested += 1
        elif c == ";" and depth == 0:
            break
        start -= 1
    end, depth = start, 0
    while end < len(text):
        c = text[end]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth < 0:
                break
        elif c == ";" and depth == 0 and (end >= at or not control):
            break
        end += 1
    return start, end


def statements_with_co_await(text):
    """(offset of its first co_await, statement) for each statement holding one."""
    seen = set()
    for found in re.finditer(r"\bco_await\b", text):
        start, end = statement_around(text, found.start())
        if (start, end) in seen:
            continue
        seen.add((start, end))
        yield found.start(), text[start:end]


def group_around(statement, at):
    """The text of the innermost bracket group holding offset `at`, cut at
    the commas and semicolons of that group: the operand list or statement
    of which `at` is part."""
    start, depth = at, 0
    while start > 0:
        c = statement[start - 1]
        if c in ")]}":
            depth += 1
        elif c in "([{":
            if depth == 0:
                break
            depth -= 1
        elif c in ",;" and depth == 0:
            break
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
        elif c in ",;" and depth == 0:
            break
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
