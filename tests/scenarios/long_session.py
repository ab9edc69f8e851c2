#!/usr/bin/env python3
"""100,000 commands in one session: every one is carried out, and the
shell's memory stays flat.

    long_session.py --binary build/native/tarnwick [--cycles 50000]

The commands go through a pseudo-terminal without echo, so that each read
takes one line, as at a console. Each cycle makes a directory and removes it
again; every hundredth cycle also lists.
"""

import argparse
import os
import pty
import subprocess
import sys
import tempfile
import termios
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def cycles(first, last):
    lines = []
    for number in range(first, last):
        name = "d%06d" % number
        lines += ["mkdir\n", name + "\n", "rddir\n", name + "\n"]
        if number % 100 == 0:
            lines.append("dir\n")
    return "".join(lines).encode()


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as handle:
        for line in handle:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--cycles", type=int, default=50000)
    # A sanitizer's own bookkeeping grows with every call; memory is judged
    # on the plain build only.
    parser.add_argument("--no-memory-check", action="store_true")
    arguments = parser.parse_args()

    master, slave = pty.openpty()
    attributes = termios.tcgetattr(slave)
    attributes[3] &= ~termios.ECHO
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    link = os.readlink("/proc/self/fd/%d" % slave)
    output = bytearray()

    def drain():
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                return
            if not chunk:
                return
            output.extend(chunk)

    with tempfile.TemporaryDirectory(prefix="tarnwick-long-") as directory:
        process = subprocess.Popen([os.path.abspath(arguments.binary)], cwd=directory,
                                   stdin=slave, stdout=slave, process_group=0)
        reader = threading.Thread(target=drain, daemon=True)
        reader.start()

        def settle():
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline:
                if harness.pending_input(slave) == 0 and harness.blocked_reading(
                        process.pid, link, harness.READ_CALLS["native"]):
                    return
                time.sleep(0.01)
            process.kill()
            sys.exit("the shell stopped taking commands")

        warm_up = min(1000, arguments.cycles)
        os.write(master, cycles(0, warm_up))
        settle()
        early_peak = peak_kib(process.pid)
        rest = cycles(warm_up, arguments.cycles)
        for start in range(0, len(rest), 4096):
            os.write(master, rest[start:start + 4096])
        settle()
        late_peak = peak_kib(process.pid)
        os.write(master, b"exit\n")
        status = process.wait(timeout=60)
        os.close(slave)
        reader.join(timeout=10)
        left = os.listdir(directory)

    successes = output.count(b"success.")
    problems = []
    if status != 1:
        problems.append("exit status %d, expected 1" % status)
    if successes != 2 * arguments.cycles:
        problems.append("%d successes, expected %d" % (successes, 2 * arguments.cycles))
    if b"Error code" in output:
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
    print("long session: %d passed, %d failed" % (int(not problems), int(bool(problems))))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
