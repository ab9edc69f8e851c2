#!/usr/bin/env python3
"""100,000 commands in one session: every one is carried out, and the
shell's memory stays flat.

    long_session.py --binary build/native/tarnwick [--cycles 50000]

The commands go through a pseudo-terminal, so that each read takes one
line, as at a console. Each cycle makes a directory and removes it again;
every hundredth cycle also lists.
"""

import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rows
from start_session import start_session
import run
import sandbox
from proc import status_field

CHUNK = 4000  # bytes typed at once: less than a terminal line's 4095


def cycles(first, last):
    lines = []
    for number in range(first, last):
        name = "d%06d" % number
        lines += ["mkdir\n", name + "\n", "rddir\n", name + "\n"]
        if number % 100 == 0:
            lines.append("dir\n")
    return "".join(lines).encode()


def type_all(session, data):
    """Types data in pieces, each once the shell has taken the last."""
    start = 0
    while start < len(data):
        end = data.rfind(b"\n", start, start + CHUNK) + 1  # whole lines only
        session.send(data[start:end], limit=120)
        start = end


def main():
    sandbox.end_at_interrupt()
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--cycles", type=int, default=50000)
    # A sanitizer's own bookkeeping grows with every call; memory is judged
    # on the plain build only.
    parser.add_argument("--no-memory-check", action="store_true")
    arguments = parser.parse_args()

    target = run.target_for("native", arguments.binary, "")
    warm_up = min(1000, arguments.cycles)
    with tempfile.TemporaryDirectory(prefix="tarnwick-long-") as directory:
        with start_session(target, rows.Launch(terminal=True), directory) \
                as session:
            type_all(session, cycles(0, warm_up))
            session.wait_until_reading(limit=120)
            early_peak = status_field(session.shell_pid(), "VmHWM")
            type_all(session, cycles(warm_up, arguments.cycles))
            session.wait_until_reading(limit=120)
            late_peak = status_field(session.shell_pid(), "VmHWM")
            session.send(b"exit\n")
            status, _ = session.finish()
        left = os.listdir(directory)

    successes = session.output.count(b"success.")
    problems = []
    if status != 1:
        problems.append("exit status %d, expected 1" % status)
    if successes != 2 * arguments.cycles:
        problems.append("%d successes, expected %d" % (successes, 2 * arguments.cycles))
    if b"Error code" in session.output:
        problems.append("an error was reported")
    if left:
        problems.append("left behind: %r" % left[:5])
    if not arguments.no_memory_check and late_peak - early_peak > 64:
        problems.append("memory grew from %d KiB to %d KiB" % (early_peak, late_peak))
    commands = 2 * arguments.cycles + (arguments.cycles + 99) // 100
    print("%d commands; peak memory %d KiB after the first %d, %d KiB after all"
          % (commands, early_peak, 2 * warm_up, late_peak))
    for problem in problems:
        print("FAIL " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
