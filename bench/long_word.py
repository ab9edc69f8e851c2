#!/usr/bin/env python3
"""A very long word at a name prompt, against the floor for reading it.

    bench/long_word.py [--megabytes N] [--runs N] [--binary build/native/tarnwick]

The shell gets "mkdir", then a word of N MB and a line end; all but its
first 1000 bytes are dropped. The floor is a small C program that reads
the same bytes from the same kind of pipe 512 bytes at a time, the size of
the shell's input buffer, and does nothing else. Both run on one core, in
rounds of one run each; prints the median of the rounds' ratios (target
<= 1.5), with the range a run of as many rounds is expected to give.
"""

import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import build_floor, paired_ratios, pin_to_one_core, ratio_text, run_once


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--megabytes", type=int, default=200)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--binary", default="build/native/tarnwick")
    arguments = parser.parse_args()
    binary = os.path.abspath(arguments.binary)
    data = b"mkdir\n" + b"w" * (arguments.megabytes * 1024 * 1024) + b"\n"

    core = pin_to_one_core()
    with tempfile.TemporaryDirectory(prefix="tarnwick-bench-") as scratch:
        floor = build_floor("read_floor", scratch)
        ratio, interval, ours, peer = paired_ratios(lambda: run_once([binary], data, cwd=scratch),
                                                    lambda: run_once([floor], data, cwd=scratch),
                                                    arguments.runs, warmup=1)
    print("a %d MB word on core %d: tarnwick %.0f ms, floor %.0f ms, %s"
          % (arguments.megabytes, core, ours * 1e3, peer * 1e3, ratio_text(ratio, interval, "1.5")))


if __name__ == "__main__":
    main()
