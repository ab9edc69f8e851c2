#!/usr/bin/env python3
"""Runs every benchmark and writes what they print into
docs/PERFORMANCE.md, under the line that says where the measurement
starts, with when, on which commit and on what machine it was made: a
figure there is always one run's, never copied by hand. A figure that
misses its target is marked so on its own line, and listed at the end.

    bench/report.py [--binary build/native/tarnwick] [--print]

--print prints the section instead of writing it.
"""

import argparse
import datetime
import os
import re
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOCUMENT = os.path.join(TOP, "docs", "PERFORMANCE.md")
MARK = "## The last measurement"
BENCHES = ("startup.py", "listing.py", "long_word.py")


def git(*arguments):
    return subprocess.run(["git", "-C", TOP] + list(arguments), capture_output=True,
                          text=True, check=False).stdout.strip()


def machine():
    """When, which source and which machine: the commit, and whether the
    product's source differed from it, the cores the run may use (those it
    is confined to, by taskset or a cgroup, out of the machine's) and the
    load."""
    changed = git("status", "--porcelain", "--", "src", "CMakeLists.txt", "cmake")
    usable, present = len(os.sched_getaffinity(0)), os.cpu_count()
    cores = "%d cores" % present if usable == present else "%d of %d cores" % (usable, present)
    return "%s, commit %s%s, %s, load average %s" % (
        datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
        git("rev-parse", "--short", "HEAD") or "unknown",
        " with changes to the product's source" if changed else "",
        cores, " ".join("%.2f" % load for load in os.getloadavg()))


def missed(line):
    """Whether a bench's line gives a figure above its target: the number
    (and its unit) just before the words that name the target."""
    found = re.search(r"(-?[0-9.]+)(?: [A-Za-z]+)?(?:,| \()\s*target <= ([0-9.]+)\)", line)
    return bool(found) and float(found.group(1)) > float(found.group(2))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default=os.path.join(TOP, "build", "native", "tarnwick"))
    parser.add_argument("--print", action="store_true")
    arguments = parser.parse_args()
    lines = ["Made by `python3 bench/report.py`, which rewrites this section, with %s:"
             % os.path.relpath(os.path.abspath(arguments.binary), TOP), "",
             "- before: " + machine()]
    misses = []
    for bench in BENCHES:
        result = subprocess.run([sys.executable, os.path.join(TOP, "bench", bench),
                                 "--binary", arguments.binary],
                                capture_output=True, text=True, check=True)
        for line in result.stdout.splitlines():
            if missed(line):
                line += " **MISSED**"
                misses.append("`bench/%s` (%s)" % (bench, line.split(":")[0]))
            lines.append("- `bench/%s`: %s" % (bench, line))
    lines.append("- after: " + machine())
    lines.append("- targets missed: " + ("; ".join(misses) if misses else "none"))
    section = MARK + "\n\n" + "\n".join(lines) + "\n"
    if arguments.print:
        print(section, end="")
        return 0
    with open(DOCUMENT, encoding="utf-8") as handle:
        text = handle.read()
    with open(DOCUMENT, "w", encoding="utf-8") as handle:
        handle.write(text[:text.index(MARK)] + section)
    return 0


if __name__ == "__main__":
    sys.exit(main())
