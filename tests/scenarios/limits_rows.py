"""The shell under the tightest limits a process can be given. Native
static build only: a sanitizer's runtime needs descriptors of its own."""

import os
import time

from proc import WRITE_CALL_X86_64, blocked_calls, status_field, status_text
from rows import Meanwhile, row, send
from texts import DOTS, FAREWELL, MKDIR, RDDIR, SUCCESS, error_line


def fill_output_then_exit(session):
    """Makes the shell's output non-blocking and fills it, then sends exit,
    and waits until the shell waits to write its farewell (or has ended,
    having given up): only then is the output read again."""
    session.set_output_blocking(False)
    for piece in (b"." * 4096, b"."):  # pages while they fit, then the last bytes
        try:
            while True:
                os.write(session._output_write, piece)
        except BlockingIOError:
            pass
    os.write(session.input_write, b"exit\n")
    shell = session.shell_pid()
    deadline = time.monotonic() + 30
    while session.process.poll() is None and time.monotonic() < deadline:
        if any(call == WRITE_CALL_X86_64 or (call in session.poll_calls and owner == shell)
               for owner, call, _ in blocked_calls(session.process.pid)):
            return
        time.sleep(0.001)

# pselect6, the call glibc's select makes.
SELECT_CALL_X86_64 = 270


def asleep_in_select(pid):
    """Whether the process sleeps in select: seen there, asleep, twice over
    with no wake-up between."""
    def seen():
        try:
            with open("/proc/%d/syscall" % pid) as handle:
                call = handle.read().split()[0]
        except (OSError, IndexError):
            return None
        if call != str(SELECT_CALL_X86_64) or not status_text(pid, "State").startswith("S"):
            return None
        return status_field(pid, "voluntary_ctxt_switches")
    first = seen()
    return first is not None and first == seen()


def sleeps_in_select_for_input(session):
    """A terminal is always ready to be written: a wait that asked select
    about writing too would return at once, and the shell would spin on its
    non-blocking input rather than sleep."""
    shell = session.shell_pid()
    deadline = time.monotonic() + 30
    while not asleep_in_select(shell):
        if session.process.poll() is not None or time.monotonic() > deadline:
            raise AssertionError("the shell never slept in select waiting for its input "
                                 "(state %r)" % status_text(shell, "State"))
        time.sleep(0.001)

ROWS = [
    # With descriptors 0-2 taken, the search gets the last one allowed, and
    # gives it back: the second listing needs it again.
    row("dir twice with no more than 4 descriptors: both list",
        send("dir\n"), send("dir\n"), send("exit\n"), descriptor_limit=4,
        output=DOTS * 2 + FAREWELL, builds=("native",)),
    # The shell never writes standard error, so a listing may take its
    # descriptor: started with it closed under a limit of 3, 2 is the only
    # one free, and each listing gives it back for the next.
    row("dir twice with standard error closed and no more than 3 descriptors: both list",
        send("dir\n"), send("dir\n"), send("exit\n"), fixture=["d sub"], stderr_closed=True,
        descriptor_limit=3, output=(DOTS + "Directory :sub\n") * 2 + FAREWELL,
        builds=("native",)),
    row("dir with standard error closed and no more than 4 descriptors: it lists",
        send("dir\n"), send("exit\n"), fixture=["d sub"], stderr_closed=True, descriptor_limit=4,
        output=DOTS + "Directory :sub\n" + FAREWELL, builds=("native",)),
    # rddir looks inside a full directory it cannot remove, which takes a
    # descriptor: the one the listing before it gave back.
    row("a listing, then rddir of a full directory on a read-only file system, with standard "
        "error closed and no more than 3 descriptors: Error code = 145",
        send("dir\n"), send("rddir\n"), send("full\n"), send("exit\n"),
        fixture=["d full", "f full/x 1"], read_only=True, stderr_closed=True, descriptor_limit=3,
        output=DOTS + "Directory :full\n" + RDDIR + error_line(145) + FAREWELL,
        builds=("native",)),
]

# poll refuses to watch a descriptor when the open-file limit is 0, and a
# shell that gave up there would take a non-blocking input for its end, or
# drop what it writes to a full output.
ROWS += [
    row("standard input left non-blocking under a limit of 0 descriptors: every read waits",
        send("mkdir\n"), send("a\n"), send("exit\n"), stdin="nonblocking", descriptor_limit=0,
        output=MKDIR + FAREWELL + SUCCESS, tree=["d a"], builds=("native",)),
    # The first read was waiting before the terminal was made non-blocking:
    # the name's read meets it.
    row("a terminal made non-blocking under a limit of 0 descriptors: the read sleeps in select",
        Meanwhile(lambda session: session.set_input_blocking(False)), send("mkdir\n"),
        Meanwhile(sleeps_in_select_for_input), send("a\n"), send("exit\n"), terminal=True,
        descriptor_limit=0, output="mkdir\n" + MKDIR + "a\nexit\n" + FAREWELL + SUCCESS,
        tree=["d a"], builds=("native",)),
    row("standard output non-blocking and full for a moment under a limit of 0 descriptors: "
        "the farewell waits and goes out", Meanwhile(fill_output_then_exit), descriptor_limit=0,
        output=None, status=1, builds=("native",)),
]
