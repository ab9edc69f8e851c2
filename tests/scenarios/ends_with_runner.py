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
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # nothing of a run's is left in the source tree
from proc import POLL_CALLS_X86_64, WAIT4_CALL_X86_64  # noqa: E402 (beside this file)
from run import WORKERS  # noqa: E402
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


# bubblewrap asks for its parent-death signal only once it has started
# the command: the one outside the sandbox right after making it, the one
# inside (the sandbox's first process) after starting the command. Each
# then waits, the first in poll and the second in wait4, for ever.
SETTLED_CALLS = {str(call) for call in POLL_CALLS_X86_64 | {WAIT4_CALL_X86_64}}


def settled(pid):
    """Whether a bubblewrap process waits as it does once it has started
    its command, and so has asked to die with its parent."""
    try:
        with open("/proc/%d/syscall" % pid) as handle:
            return handle.read().split()[0] in SETTLED_CALLS
    except (OSError, IndexError):
        return False


def command_line(pid):
    """What a left-over process runs, and its state, for the report."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as handle:
            line = handle.read().replace(b"\0", b" ").decode(errors="replace")
        with open("/proc/%d/stat" % pid) as handle:
            state = handle.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return "  %d (gone by now)" % pid
    return "  %d %s: %s" % (pid, state, line[:160])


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
    # A runner ended so has no time to remove its scratch folder: it makes
    # it in this one, which is removed once the runners are over.
    runner = subprocess.Popen([sys.executable, RUN, "--build", "native", "--binary", shell,
                               "--table", "spine"], stdout=subprocess.DEVNULL,
                              process_group=0, env=dict(os.environ, TMPDIR=folder))
    try:
        # Once every worker has its shell, in a sandbox that has finished
        # starting: a runner killed before that is what the sandbox's time
        # limit is for.
        if not wait_for(lambda: len(running(shell, starting=b"/usr/bin/python3\0")) >= WORKERS
                        and all(settled(pid) for pid in running(shell, starting=b"bwrap\0")),
                        30):
            return ["the stand-ins never started"]
        os.kill(runner.pid, signal_number)
        runner.wait(30)
        if wait_for(lambda: not running(shell), 10):
            return []
        left = running(shell)
        return ["%d left running:" % len(left)] + [command_line(pid) for pid in left]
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
            if problems:
                print("FAIL runner ended by %s: %s" % (signal.Signals(signal_number).name,
                                                       "\n".join(problems)))
            failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
