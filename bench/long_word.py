#!/usr/bin/env python3
"""A very long word at a name prompt, against the floor for reading it.

    bench/long_word.py [--megabytes N] [--runs N] [--binary build/native/tarnwick]

The shell gets "mkdir", then a word of N MB and a line end; all but its
first 1000 bytes are dropped. The floor is a small C program that reads
the same bytes from the same kind of pipe 512 bytes at a time, the size of
the shell's input buffer, and does nothing else. Prints the median ratio
(target <= 1.5).
"""

import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import build_floor, median_ratio, run_once


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--megabytes", type=int, default=200)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--binary", default="build/native/tarnwick")
    arguments = parser.parse_args()
    binary = os.path.abspath(arguments.binary)
    data = b"mkdir\n" + b"w" * (arguments.megabytes * 1024 * 1024) + b"\n"

    with tempfile.TemporaryDirectory(prefix="tarnwick-bench-") as scratch:
        floor = build_floor("read_floor", scratch)
        ratio, ours, peer = median_ratio(lambda: run_once([binary], data, cwd=scratch),
                                         lambda: run_once([floor], data, cwd=scratch),
                                         arguments.runs, warmup=1)
    print("a %d MB word: tarnwick %.0f ms, floor %.0f ms, median ratio %.2f (target <= 1.5)"
          % (arguments.megabytes, ours * 1e3, peer * 1e3, ratio))


if __name__ == "__main__":
    main()
