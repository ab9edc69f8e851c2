#!/usr/bin/env python3
"""The rendered manual page shows each of the shell's exact texts whole,
never broken across two lines, and has no blank out of place next to an
exact text or a quoted name, at every width from 60 to 150 columns: no
doubled blank (groff doubles the blank after what it takes for a sentence
end, as in `success.` at the end of a line) and no blank before a
punctuation mark that follows one (as `.B \\(dq` and then `, a control` on
the next line give). An exact text is what the page sets in bold or
italic, and the quote marks around it; groff's overstrikes tell which
characters those are.

    manual_blanks.py PAGE
"""

import subprocess
import sys

WIDTHS = range(60, 151)
# The texts a script matches, as the page renders them: each must stand on
# one line wherever it appears.
WHOLE_TEXTS = ("In GetStdHandle", "Error nunber: n", "Error code = number",
               "Enter path/name of new directory:", "Enter name of directory of remove:",
               "Exit Tarnwick..", "Directory :name")
QUOTES = "\u201c\u201d\u2018\u2019\"'"
PUNCTUATION = ",.;:!?)"


def rendered(page, width):
    """The page as lines of (character, is set in bold or italic)."""
    with open(page, "rb") as handle:
        source = handle.read()
    if source[:2] == b"\x1f\x8b":
        source = subprocess.run(["gzip", "-dc"], input=source, capture_output=True,
                                check=True).stdout
    text = subprocess.run(["groff", "-man", "-Tutf8", "-rLL=%dn" % width, "-P-c"],
                          input=source, capture_output=True, check=True).stdout.decode()
    lines = []
    for raw in text.split("\n"):
        line = []
        for char in raw:
            if line and line[-1][0] == "\b":
                line.pop()
                line[-1] = (char, True)  # X\bX is bold, _\bX italic
            else:
                line.append((char, False))
        lines.append(line)
    return lines


def exact(cell):
    char, formatted = cell
    return formatted or char in QUOTES


def faults(lines, width):
    """Each misplaced blank, as the line it is in, marked."""
    indents = {len(l) - len("".join(c for c, _ in l).lstrip()) for l in lines if l}
    found = []
    for line in lines:
        text = "".join(char for char, _ in line)
        start = len(text) - len(text.lstrip())
        at = start
        while at < len(text):
            if text[at] != " ":
                at += 1
                continue
            end = at
            while end < len(text) and text[end] == " ":
                end += 1
            if end == len(text):
                break
            before, after = line[at - 1], line[end]
            # A tagged paragraph's tag (an error number) stands alone, and
            # its blanks reach the paragraph's indentation.
            tag = " " not in text[start:at] and end in indents
            doubled = end - at > 1 and (exact(before) or exact(after)) and not tag
            loose = (exact(before) and not after[1] and after[0] in PUNCTUATION)
            if doubled or loose:
                found.append("width %d: %s[%s]%s" % (width, text[:at], text[at:end], text[end:]))
            at = end
    return found


def broken_texts(lines, width):
    """Each exact text that the page breaks across lines, or never shows."""
    texts = ["".join(char for char, _ in line).strip() for line in lines]
    joined = " ".join(text for text in texts if text)
    found = []
    for text in WHOLE_TEXTS:
        whole = sum(line.count(text) for line in texts)
        if whole == 0 or whole < joined.count(text):
            found.append("width %d: %r" % (width, text))
    return found


def main():
    found, broken = [], []
    for width in WIDTHS:
        lines = rendered(sys.argv[1], width)
        found += faults(lines, width)
        broken += broken_texts(lines, width)
    for fault in found:
        print("FAIL a blank out of place next to an exact text, " + fault.strip())
    for text in broken:
        print("FAIL an exact text broken across two lines, or not shown, at " + text)
    return 1 if found or broken else 0


if __name__ == "__main__":
    sys.exit(main())
