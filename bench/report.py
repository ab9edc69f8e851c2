#!/usr/bin/env python3
"""Runs every benchmark and writes what they print into
docs/PERFORMANCE.md, under the line that says where the measurement
starts, with when, on which commit and on what machine it was made: a
figure there is always measured, never copied by hand. A figure that
misses its target is marked so on its own line, and listed at the end.

    bench/report.py [--binary build/native/tarnwick] [--repeats 3] [--print | --check]

Each bench runs --repeats times; a ratio is the median of the runs'
medians, and the range a reader is to expect spans every run's (each the
range its rounds hold the median in). --print prints the section instead
of writing it; --check measures as --print does, and fails when a ratio
falls outside the range the document gives it.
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


# A ratio as common.ratio_text prints it.
RATIO = re.compile(r"median ratio ([0-9.]+)(.*), expected ([0-9.]+)-([0-9.]+)$")


def combined(runs):
    """One bench's lines from its runs: each ratio line the run's whose
    median is the median of the runs', with the range spanning every run's;
    any other line the middle run's."""
    combined_lines = []
    for lines in zip(*runs):
        found = [RATIO.search(line) for line in lines]
        if not all(found):
            combined_lines.append(lines[len(lines) // 2])
            continue
        order = sorted(range(len(lines)), key=lambda run: float(found[run].group(1)))
        middle = order[len(order) // 2]
        low = min((found[run].group(3) for run in range(len(lines))), key=float)
        high = max((found[run].group(4) for run in range(len(lines))), key=float)
        line = lines[middle]
        combined_lines.append(line[:found[middle].start()] + "median ratio %s%s, expected %s-%s"
                              % (found[middle].group(1), found[middle].group(2), low, high))
    return combined_lines


def ratios(text):
    """[(bench, the ratio's place in its lines, ratio, low, high)] of a section."""
    found, places = [], {}
    for line in text.splitlines():
        bench = re.match(r"- `bench/([a-z_]+\.py)`: ", line)
        ratio = RATIO.search(line.replace(" **MISSED**", ""))
        if bench and ratio:
            place = places[bench.group(1)] = places.get(bench.group(1), -1) + 1
            found.append((bench.group(1), place, *(float(ratio.group(n)) for n in (1, 3, 4))))
    return found


def check(section):
    """Whether each ratio of the section lies in the document's range for it."""
    with open(DOCUMENT, encoding="utf-8") as handle:
        text = handle.read()
    stated = {(bench, place): (low, high)
              for bench, place, _, low, high in ratios(text[text.index(MARK):])}
    within = True
    for bench, place, ratio, _, _ in ratios(section):
        low, high = stated[(bench, place)]
        inside = low <= ratio <= high
        within = within and inside
        print("%s, ratio %d: %.2f, the document's range %.2f-%.2f: %s"
              % (bench, place + 1, ratio, low, high, "within" if inside else "OUTSIDE"))
    return within


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default=os.path.join(TOP, "build", "native", "tarnwick"))
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--print", action="store_true")
    parser.add_argument("--check", action="store_true")
    arguments = parser.parse_args()
    lines = ["Made by `python3 bench/report.py`, which rewrites this section, with %s, each"
             " bench run %d times:" % (os.path.relpath(os.path.abspath(arguments.binary), TOP),
                                      arguments.repeats), "",
             "- before: " + machine()]
    misses = []
    for bench in BENCHES:
        runs = [subprocess.run([sys.executable, os.path.join(TOP, "bench", bench),
                                "--binary", arguments.binary],
                               capture_output=True, text=True, check=True).stdout.splitlines()
                for _ in range(arguments.repeats)]
        for line in combined(runs):
            if missed(line):
                line += " **MISSED**"
                misses.append("`bench/%s` (%s)" % (bench, line.split(":")[0]))
            lines.append("- `bench/%s`: %s" % (bench, line))
    lines.append("- after: " + machine())
    lines.append("- targets missed: " + ("; ".join(misses) if misses else "none"))
    section = MARK + "\n\n" + "\n".join(lines) + "\n"
    if arguments.check:
        print(section, end="")
        return 0 if check(section) else 1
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
