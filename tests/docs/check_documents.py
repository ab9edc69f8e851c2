#!/usr/bin/env python3
"""The error numbers of README.md, the manual page and the Windows zip's
README.txt are exactly those of docs/errors.tsv, the one list of them; and
that README.txt is plain ASCII.
(The example sessions are run as rows: tests/scenarios/documents_rows.py.)

    check_documents.py
"""

import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Each document: where its list of numbers starts and ends, and how a
# number is written in it.
DOCUMENTS = [
    ("README.md", "## Error numbers", "## ", r"\| (\d+) \|"),
    ("docs/tarnwick.1.in", ".SH ERRORS", ".SH ", r"\.B (\d+)$"),
    ("docs/README-windows.txt.in", "Error numbers", "More", r"\s+(\d+)   "),
]


def listed_numbers():
    with open(os.path.join(TOP, "docs/errors.tsv")) as handle:
        return [line.split("\t")[0] for line in handle if line.strip() and line[0] != "#"]


def numbers_in(path, start, end, pattern):
    with open(os.path.join(TOP, path), encoding="utf-8") as handle:
        lines = handle.read().split("\n")
    first = lines.index(start) + 1
    last = next((i for i in range(first, len(lines)) if lines[i].startswith(end)), len(lines))
    return [match.group(1) for match in
            (re.match(pattern, line) for line in lines[first:last]) if match]


def non_ascii_lines(path):
    """The zip's README.txt is read with "type" at a console in code page
    437 as often as in an editor: only ASCII shows the same in both."""
    with open(os.path.join(TOP, path), "rb") as handle:
        return [number for number, line in enumerate(handle, 1) if max(line, default=0) > 0x7F]


def main():
    expected = listed_numbers()
    failed = False
    for number in non_ascii_lines("docs/README-windows.txt.in"):
        print("FAIL docs/README-windows.txt.in, line %d: not plain ASCII" % number)
        failed = True
    for path, start, end, pattern in DOCUMENTS:
        found = numbers_in(path, start, end, pattern)
        if found != expected:
            print("FAIL %s lists %s; docs/errors.tsv has %s" % (path, found, expected))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
