"""Gives a driver input that pauses for real, and tells whether the driver
ended with its shell rather than with its input.

    held_input.py FIRST PAUSE REST -- COMMAND...

starts COMMAND with a pipe for its input, writes FIRST (backslash escapes
as in Python), and then holds the pipe open and silent for PAUSE seconds,
or until COMMAND ends, whichever comes first; then writes REST, if COMMAND
still runs, and ends the input. COMMAND's output is passed on. It ends with
COMMAND's status, and says on standard error when COMMAND outlived the
pause, or ended more than END_WITHIN seconds after its last output (the
shell's farewell): a driver that waits for its own input would.
"""

import os
import subprocess
import sys
import time

END_WITHIN = 2.0


def main():
    first, pause, rest = (sys.argv[1], float(sys.argv[2]), sys.argv[3])
    command = sys.argv[sys.argv.index("--") + 1:]
    driver = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    driver.stdin.write(first.encode("latin-1").decode("unicode_escape").encode("latin-1"))
    driver.stdin.flush()
    deadline = time.monotonic() + pause
    last_output = time.monotonic()
    os.set_blocking(driver.stdout.fileno(), False)
    while driver.poll() is None and time.monotonic() < deadline:
        try:
            chunk = os.read(driver.stdout.fileno(), 65536)
        except BlockingIOError:
            chunk = None
        if chunk:
            sys.stdout.buffer.write(chunk)
            sys.stdout.buffer.flush()
            last_output = time.monotonic()
        time.sleep(0.01)
    ended = time.monotonic()
    outlived = driver.poll() is None
    if outlived:
        driver.stdin.write(rest.encode("latin-1").decode("unicode_escape").encode("latin-1"))
    driver.stdin.close()
    os.set_blocking(driver.stdout.fileno(), True)
    sys.stdout.buffer.write(driver.stdout.read())
    status = driver.wait()
    if outlived:
        sys.stderr.write("the driver still ran when its input had paused for %g s\n" % pause)
    elif ended - last_output > END_WITHIN:
        sys.stderr.write("the driver ended %.1f s after its last output\n"
                         % (ended - last_output))
    return status


if __name__ == "__main__":
    sys.exit(main())
