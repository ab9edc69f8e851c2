#!/usr/bin/env python3
"""Start, "exit" and end of the native shell against dash doing the same.

    bench/startup.py [--runs N] [--binary build/native/tarnwick]

Both get "exit\\n" on a pipe, on one core, in rounds of one run each; each
round gives a ratio, and their median is printed (below 1.0: Tarnwick is
the quicker), with the range a run of as many rounds is expected to give.
"""

import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import paired_ratios, pin_to_one_core, ratio_text, run_once


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=400)
    parser.add_argument("--binary", default="build/native/tarnwick")
    arguments = parser.parse_args()
    binary = os.path.abspath(arguments.binary)
    dash = shutil.which("dash")
    core = pin_to_one_core()
    ratio, interval, ours, peer = paired_ratios(lambda: run_once([binary], b"exit\n"),
                                                lambda: run_once([dash], b"exit\n"), arguments.runs)
    print("start+exit on core %d: tarnwick %.0f us, dash %.0f us, %s"
          % (core, ours * 1e6, peer * 1e6, ratio_text(ratio, interval, "0.85")))


if __name__ == "__main__":
    main()
