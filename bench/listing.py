#!/usr/bin/env python3
""""dir" over a large directory, against find printing the same lines.

    bench/listing.py [--entries N] [--runs N] [--binary build/native/tarnwick]

In a scratch directory of N entries (half empty directories, half small
files) it times "dir" through the native shell, output to a file, against
find . -maxdepth 1 -printf '%f\\t(%s)\\n' and against the floor, a small C
program doing the same reads, stats and one write per line and nothing
else (listing_floor.c), on one core, in rounds of one run each, and prints
the median of the rounds' ratios, with the range a run of as many rounds
is expected to give. It also prints the peak memory of a listing of 100
and of N entries, and, when strace is installed, the system calls per
entry.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import (build_floor, paired_ratios, peak_memory_kib, pin_to_one_core, ratio_text,
                    run_once)


def fill(directory, entries):
    for number in range(entries // 2):
        os.mkdir(os.path.join(directory, "d%06d" % number))
        with open(os.path.join(directory, "f%06d.txt" % number), "wb") as handle:
            handle.write(b"x" * (number % 100))


def system_calls(binary, directory, scratch):
    """Counts of the calls that matter in one listing, from strace -c."""
    summary = os.path.join(scratch, "strace.txt")
    with open(os.path.join(scratch, "strace-out.txt"), "wb") as output:
        subprocess.run(["strace", "-c", "-f", "-o", summary, binary], input=b"dir\n",
                       stdout=output, cwd=directory, check=False)
    counts = {}
    with open(summary) as handle:
        for line in handle:
            fields = line.split()
            if len(fields) >= 5 and re.fullmatch(r"\d+", fields[3]):
                counts[fields[-1]] = int(fields[3])
    return counts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--entries", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--binary", default="build/native/tarnwick")
    arguments = parser.parse_args()
    binary = os.path.abspath(arguments.binary)
    find = shutil.which("find")
    find_command = [find, ".", "-maxdepth", "1", "-printf", "%f\t(%s)\n"]
    core = pin_to_one_core()

    with tempfile.TemporaryDirectory(prefix="tarnwick-bench-") as scratch:
        small = os.path.join(scratch, "small")
        large = os.path.join(scratch, "large")
        os.mkdir(small)
        os.mkdir(large)
        fill(small, 100)
        fill(large, arguments.entries)
        listing = os.path.join(scratch, "listing.txt")

        ratio, interval, ours, peer = paired_ratios(
            lambda: run_once([binary], b"dir\n", listing, large),
            lambda: run_once(find_command, b"", listing, large), arguments.runs, warmup=1)
        print("dir of %d entries on core %d: tarnwick %.1f ms, find %.1f ms, %s"
              % (arguments.entries, core, ours * 1e3, peer * 1e3,
                 ratio_text(ratio, interval, "0.7")))
        floor = build_floor("listing_floor", scratch)
        ratio, interval, ours, peer = paired_ratios(
            lambda: run_once([binary], b"dir\n", listing, large),
            lambda: run_once([floor], b"", listing, large), arguments.runs, warmup=1)
        print("dir of %d entries on core %d: tarnwick %.1f ms, floor %.1f ms, %s"
              % (arguments.entries, core, ours * 1e3, peer * 1e3, ratio_text(ratio, interval)))

        small_peak = peak_memory_kib([binary], b"dir\n", small)
        large_peak = peak_memory_kib([binary], b"dir\n", large)
        print("peak memory: %d KiB for 100 entries, %d KiB for %d (growth %d KiB, "
              "target <= 1024)" % (small_peak, large_peak, arguments.entries,
                                   large_peak - small_peak))

        if shutil.which("strace"):
            counts = system_calls(binary, large, scratch)
            files = arguments.entries // 2
            stats = sum(counts.get(name, 0) for name in
                        ("newfstatat", "fstatat64", "statx", "stat", "lstat", "fstat"))
            print("per entry: %.3f stat calls per file (%d for %d files and %d directories), "
                  "%.3f writes per line" % (stats / files, stats, files, files,
                                            counts.get("write", 0) / (arguments.entries + 2)))


if __name__ == "__main__":
    main()
