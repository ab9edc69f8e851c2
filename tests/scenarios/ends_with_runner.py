#!/usr/bin/env python3
"""No shell outlives the runner that started it, however the runner ends.

    ends_with_runner.py

Runs a table against a stand-in shell that never ends, ends the runner
once the stand-ins are running (by SIGTERM, by SIGINT as Ctrl+C sends it,
and by SIGKILL), and checks that every stand-in is gone soon after. Exits 1
and names the signal when one is left over; those are then killed.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WORKERS = min(4, os.cpu_count() or 1)  # as run.py has them
RUN = os.path.join(HERE, "run.py")
# A shell that takes no notice of its input or of its input's end.
NEVER_ENDS = "#!/bin/sh\nexec /usr/bin/python3 -c 'import time\nwhile True: time.sleep(1)' \"$0\"\n"


def running(marker, starting=b""):
    """The processes whose command line names marker (and starts with
    starting): the stand-ins and the sandboxes around them."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == os.getpid():
            continue
        try:
            with open("/proc/%s/cmdline" % name, "rb") as handle:
                line = handle.read()
        except OSError:
            continue
        if marker.encode() in line and line.startswith(starting):
            found.append(int(name))
    return found


def wait_for(condition, limit):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


def left_over_after(signal_number, folder):
    """The stand-ins still running after the runner was ended by signal_number."""
    shell = os.path.join(folder, "never-ends-%d" % signal_number)
    with open(shell, "w") as handle:
        handle.write(NEVER_ENDS)
    os.chmod(shell, 0o755)
    runner = subprocess.Popen([sys.executable, RUN, "--build", "native", "--binary", shell,
                               "--table", "spine"], stdout=subprocess.DEVNULL,
                              process_group=0)
    try:
        # Once every worker has its shell: a runner killed in the middle of
        # starting one is what the sandbox's time limit is for.
        if not wait_for(lambda: len(running(shell, starting=b"/usr/bin/python3\0")) >= WORKERS,
                        30):
            return ["the stand-ins never started"]
        os.kill(runner.pid, signal_number)
        runner.wait(30)
        if wait_for(lambda: not running(shell), 10):
            return []
        return ["%d left running" % len(running(shell))]
    finally:
        for pid in running(shell):
            os.kill(pid, signal.SIGKILL)
        if runner.poll() is None:
            runner.kill()
            runner.wait()


def main():
    failed = False
    with tempfile.TemporaryDirectory(prefix="tarnwick-ends-") as folder:
        os.chmod(folder, 0o755)
        for signal_number in (signal.SIGTERM, signal.SIGINT, signal.SIGKILL):
            problems = left_over_after(signal_number, folder)
            for problem in problems:
                print("FAIL runner ended by %s: %s" % (signal.Signals(signal_number).name,
                                                       problem))
            failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
