#!/usr/bin/env python3
"""Start, "exit" and end of the native shell against dash doing the same.

    bench/startup.py [--runs N] [--binary build/native/tarnwick]

Both get "exit\\n" on a pipe; the runs alternate, and the median ratio is
printed (below 1.0: Tarnwick is the quicker).
"""

import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import median_ratio, run_once


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=400)
    parser.add_argument("--binary", default="build/native/tarnwick")
    arguments = parser.parse_args()
    binary = os.path.abspath(arguments.binary)
    dash = shutil.which("dash")
    ratio, ours, peer = median_ratio(lambda: run_once([binary], b"exit\n"),
                                     lambda: run_once([dash], b"exit\n"), arguments.runs)
    print("start+exit: tarnwick %.0f us, dash %.0f us, median ratio %.2f (target <= 0.85)"
          % (ours * 1e6, peer * 1e6, ratio))


if __name__ == "__main__":
    main()
