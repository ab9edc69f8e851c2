#!/usr/bin/env python3
"""The error numbers of README.md, the manual page and the Windows zip's
README.txt are exactly those of docs/errors.tsv, the one list of them; that
README.txt is plain ASCII and fits an 80-column console; and that
docs/DIFFERENCES.md has one line for each rule of
tests/scenarios/differences.py, in the section of its kind, naming exactly
its rows, each of them there and expecting what the line says.
(The example sessions are run as rows: tests/scenarios/documents_rows.py.)

    check_documents.py
"""

import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "tests", "scenarios"))

# A row of the scenario tables, named in a line of DIFFERENCES.md.
NAMED_ROW = re.compile(r'`tests/scenarios/(\w+_rows)\.py` "([^"]+)"')
# What a build's column says that a named row must expect of that build.
ERROR_LINE = re.compile(r"`Error code = (\d+)`")
STATUS = re.compile(r"`status (\d+)`")
# A table's cells, split at the bars that are not part of a text (`\|`).
CELL_BAR = re.compile(r"(?<!\\)\|")
# The columns of DIFFERENCES.md's tables: the rule's key, and what each
# build gives.
RULE_COLUMN = 0
RULE_KEY = re.compile(r"^`([^`]+)`$")
BUILD_COLUMNS = (("win32", 2), ("native", 3))
# The section of DIFFERENCES.md each kind of rule is in.
SECTIONS = {
    "windows": "## Windows' own rules, which the POSIX build does not copy",
    "terminal": "## The file system and the terminal",
    "wine fault": "## Where Wine plainly misbehaves",
    "wine": "## Where Wine is not Windows: the POSIX build keeps its own answer",
    "signals": "## Signals and the ends of a run",
    "agreed": "## Where the POSIX build follows Wine, and both builds agree",
}
# "type README.txt" at an 80-column console wraps a line of 80.
ZIP_README_WIDTH = 79

# Each document: where its list of numbers starts and ends, and how a
# number is written in it.
DOCUMENTS = [
    ("README.md", "## Error numbers", "## ", r"\| (\d+) \|"),
    ("docs/tarnwick.1.in", ".SH ERRORS", ".SH ", r"\.B (\d+)$"),
    ("docs/README-windows.txt.in", "Error numbers", "More", r"\s+(\d+)   "),
]


def listed_numbers():
    from documented_errors import documented_errors
    return [str(number) for number in documented_errors().values()]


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


def wide_lines(path, width):
    with open(os.path.join(TOP, path), encoding="ascii", errors="replace") as handle:
        return [number for number, line in enumerate(handle, 1)
                if len(line.rstrip("\n")) > width]


def table_lines(path):
    """The body lines of the document's tables, as (line number, section
    heading, cells)."""
    found, in_table, section = [], False, None
    with open(os.path.join(TOP, path), encoding="utf-8") as handle:
        for number, line in enumerate(handle, 1):
            line = line.rstrip("\n")
            if line.startswith("## "):
                section = line
            if not line.startswith("|"):
                in_table = False
            elif line.startswith("|---"):
                in_table = True
            elif in_table:
                found.append((number, section,
                              [cell.strip() for cell in CELL_BAR.split(line)[1:-1]]))
    return found


def unlisted_rules(path="docs/DIFFERENCES.md"):
    """Each rule of the differential's table without exactly one line of its
    own, in the section of its kind, naming exactly the rule's rows; and
    each line that names no rule."""
    from differences import BY_KEY
    problems, seen = [], {}
    for number, section, cells in table_lines(path):
        where = "%s, line %d" % (path, number)
        key = RULE_KEY.match(cells[RULE_COLUMN])
        rule = BY_KEY.get(key.group(1)) if key else None
        if rule is None:
            problems.append(where + ": names no rule of tests/scenarios/differences.py")
            continue
        if rule.key in seen:
            problems.append("%s: rule %r has a line already (line %d)"
                            % (where, rule.key, seen[rule.key]))
        seen[rule.key] = number
        if section != SECTIONS[rule.kind]:
            problems.append("%s: rule %r is of the kind %r, whose lines are under %r"
                            % (where, rule.key, rule.kind, SECTIONS[rule.kind]))
        named = sorted(NAMED_ROW.findall(cells[-1]))
        if named != sorted(rule.rows):
            problems.append("%s: names the rows %r; rule %r has %r"
                            % (where, named, rule.key, sorted(rule.rows)))
    for key in BY_KEY:
        if key not in seen:
            problems.append("%s: rule %r has no line" % (path, key))
    return problems


def unbacked_differences(path="docs/DIFFERENCES.md"):
    """Each line of the reference whose rows are missing, or do not expect
    the error numbers and statuses it gives a build."""
    from rows import expected
    tables = {}
    problems = []
    for number, _, cells in table_lines(path):
        where = "%s, line %d" % (path, number)
        named = NAMED_ROW.findall(cells[-1])
        if not named and not cells[-1].startswith("no row"):
            problems.append(where + ": names no row, and does not say why")
        found = []
        for table, name in named:
            if table not in tables:
                tables[table] = {row.name: row for row in __import__(table).ROWS}
            if name in tables[table]:
                found.append(tables[table][name])
            else:
                problems.append("%s: %s has no row %r" % (where, table, name))
        for build, column in BUILD_COLUMNS:
            on_build = [row for row in found if build in row.builds]
            for said in ERROR_LINE.findall(cells[column]):
                text = ("Error code = %s" % said).encode()
                if not any(text in (expected(row, build, "output") or b"") for row in on_build):
                    problems.append("%s: no row named expects %s of the %s build"
                                    % (where, text.decode(), build))
            for said in STATUS.findall(cells[column]):
                if not any(expected(row, build, "status") == int(said) for row in on_build):
                    problems.append("%s: no row named expects status %s of the %s build"
                                    % (where, said, build))
    return problems


def main():
    expected = listed_numbers()
    failed = False
    for number in non_ascii_lines("docs/README-windows.txt.in"):
        print("FAIL docs/README-windows.txt.in, line %d: not plain ASCII" % number)
        failed = True
    for number in wide_lines("docs/README-windows.txt.in", ZIP_README_WIDTH):
        print("FAIL docs/README-windows.txt.in, line %d: wider than %d columns"
              % (number, ZIP_README_WIDTH))
        failed = True
    for problem in unlisted_rules() + unbacked_differences():
        print("FAIL " + problem)
        failed = True
    for path, start, end, pattern in DOCUMENTS:
        found = numbers_in(path, start, end, pattern)
        if found != expected:
            print("FAIL %s lists %s; docs/errors.tsv has %s" % (path, found, expected))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
