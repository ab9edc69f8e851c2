"""System-call faults the kernel will not give on demand, injected by strace
into the real program: each errno's Windows number, the retries of reads
and writes, and a search that cannot start or go on. Native static build
only: the calls are counted from the start of the process, and a dynamic
program's loader makes calls of its own first."""

import signal
import time

from documented_errors import documented_errors, errno_numbers
from proc import READ_CALLS_X86_64, blocked_calls, status_text
from rows import Meanwhile, row, send
from texts import DOTS, FAREWELL, MKDIR, RDDIR, SUCCESS, error_line


def injected(name, *steps, inject, **options):
    return row(name, *steps, inject=inject, builds=("native",), **options)


def stopped_if_reading(session):
    """Waits until the shell has ended, as it must by now; one that reads or
    waits for input on instead is stopped, so that its status shows it.
    Under strace a call shows in /proc while strace holds it at its start,
    before the injected failure: only a shell asleep in it is waiting."""
    deadline = time.monotonic() + 30
    while session.process.poll() is None and time.monotonic() < deadline:
        shell = session.shell_pid()
        if any(owner == shell and ((call in READ_CALLS_X86_64 and descriptor == 0)
                                   or call in session.poll_calls)
               for owner, call, descriptor in blocked_calls(session.process.pid)) and \
                status_text(shell, "State").startswith("S"):
            session.process.send_signal(signal.SIGKILL)
            return
        time.sleep(0.001)


# errno -> the Windows number, as a failed mkdir shows it. Every line of
# the table (tests/errno_numbers.tsv), so that a changed number shows here;
# anything else is a general failure, as EXDEV shows. But ENOENT under a
# parent that is there is mkdir's own: the name not found (the table's 3 is
# for a missing parent, as "mkdir nope/sub" shows).
ERRNO_NUMBERS = [
    ("EXDEV" if errno == "*" else errno,
     documented_errors()["no_such_name"] if errno == "ENOENT" else number)
    for errno, number in errno_numbers()
]

ROWS = [
    injected("mkdir failing with %s: Error code = %d" % (errno, number),
             send("mkdir\n"), send("x\n"), send("exit\n"), inject=("mkdir:error=" + errno,),
             output=MKDIR + error_line(number) + FAREWELL, tree=[])
    for errno, number in ERRNO_NUMBERS
]

# The parent of a name at the root is the root itself.
ROWS.append(
    injected("mkdir failing with ENOENT for a name at the root: Error code = 2",
             send("mkdir\n"), send("/tarnwick-row-no-such-name\n"), send("exit\n"),
             inject=("mkdir:error=ENOENT",), output=MKDIR + error_line(2) + FAREWELL))

# rmdir's own refinements: a busy directory or any other fault is what the
# name shows first, and only then the table's number.
ROWS += [
    injected("rddir of an empty directory that is busy: Error code = 170",
             send("rddir\n"), send("e\n"), send("exit\n"), fixture=["d e"],
             inject=("rmdir:error=EBUSY",), output=RDDIR + error_line(170) + FAREWELL),
    # Some file systems say EEXIST for a directory that holds entries.
    # Whether it holds entries is then asked of the directory; when that
    # cannot be read, the busy number stands.
    injected("rddir of a busy directory that cannot be read: Error code = 170",
             send("rddir\n"), send("e\n"), send("exit\n"), fixture=["d e/x"],
             inject=("rmdir:error=EBUSY", "openat:error=EMFILE:when=1"),
             output=RDDIR + error_line(170) + FAREWELL),
    # Each look at a busy directory's entries gives its descriptor back. A
    # limit of 5 is the least strace starts under; it leaves the shell two
    # beside its standard three, so the third look needs one the first had.
    injected("rddir of a busy directory with entries, three times, with no more than 5 "
             "descriptors", *[send("rddir\n"), send("e\n")] * 3, send("exit\n"),
             fixture=["d e/x"], inject=("rmdir:error=EBUSY",), descriptor_limit=5,
             output=(RDDIR + error_line(145)) * 3 + FAREWELL),
    injected("rddir failing with EEXIST: Error code = 145",
             send("rddir\n"), send("e\n"), send("exit\n"), fixture=["d e"],
             inject=("rmdir:error=EEXIST",), output=RDDIR + error_line(145) + FAREWELL),
    injected("rddir failing with EIO: Error code = 31",
             send("rddir\n"), send("e\n"), send("exit\n"), fixture=["d e"],
             inject=("rmdir:error=EIO",), output=RDDIR + error_line(31) + FAREWELL),
]

# rmdir finds no name, and another program makes one there before the
# shell looks: the number is what rmdir met, a missing name.
ROWS += [
    injected("rddir whose rmdir found nothing, with %s there by now: Error code = 2" % what,
             send("rddir\n"), send("x\n"), send("exit\n"), fixture=fixture,
             inject=("rmdir:error=ENOENT",), output=RDDIR + error_line(2) + FAREWELL)
    for what, fixture in (("an empty directory", ["d x"]), ("a file", ["f x 0"]),
                          ("a directory with entries", ["d x/y"]))
]

# rmdir finds no name under a file, and the look at the name is refused
# with ENOTDIR, the file on the way: the parent is what is missing.
ROWS.append(
    injected("rddir of a name under a file, whose rmdir found nothing: Error code = 3",
             send("rddir\n"), send("f/x\n"), send("exit\n"), fixture=["f f 0"],
             inject=("rmdir:error=ENOENT",), output=RDDIR + error_line(3) + FAREWELL))

# Interrupted and would-block reads and writes are carried on: nothing shows.
ROWS += [
    injected("an interrupted command read is read again",
             send("mkdir\n"), send("a\n"), send("exit\n"), inject=("read:error=EINTR:when=1",),
             output=MKDIR + FAREWELL + SUCCESS, tree=["d a"]),
    injected("a command read that would block waits, then reads",
             send("mkdir\n"), send("a\n"), send("exit\n"), inject=("read:error=EAGAIN:when=1",),
             output=MKDIR + FAREWELL + SUCCESS, tree=["d a"]),
    # With standard output closed, what a retry does first must not change
    # the read's errno.
    injected("an interrupted command read is read again, with standard output closed",
             send("mkdir\n"), send("a\n"), send("exit\n"), inject=("read:error=EINTR:when=1",),
             stdout="closed", output="", status=0, tree=["d a"]),
    injected("a command read that would block waits, with standard output closed",
             send("mkdir\n"), send("a\n"), send("exit\n"), inject=("read:error=EAGAIN:when=1",),
             stdout="closed", output="", status=0, tree=["d a"]),
    # The second read is the name's, through the input stream.
    injected("an interrupted name read is read again",
             send("mkdir\n"), send("a\n"), send("exit\n"), inject=("read:error=EINTR:when=2",),
             output=MKDIR + FAREWELL + SUCCESS, tree=["d a"]),
    injected("a name read that fails ends the run as the end of input does, making nothing",
             send("mkdir\n"), inject=("read:error=EIO:when=2",), output=MKDIR + FAREWELL),
    # A read that fails just as the name fills its 1000 bytes (the input
    # stream looks one byte past them), or just after a word with no white
    # space, still ends the run: nothing more is read.
    injected("a name read that fails as the name fills 1000 bytes: Error code = 206, and the "
             "run ends", send("mkdir\n"), send("a" * 1000), Meanwhile(stopped_if_reading),
             inject=("read:error=EIO:when=4",), output=MKDIR + error_line(206) + FAREWELL),
    injected("a name read that fails right after a word with no white space: the word is made, "
             "and the run ends", send("mkdir\n"), send("abc"), Meanwhile(stopped_if_reading),
             inject=("read:error=EIO:when=3",), output=MKDIR + FAREWELL + SUCCESS,
             tree=["d abc"]),
    injected("a name read that would block waits, then reads",
             send("mkdir\n"), send("a\n"), send("exit\n"), inject=("read:error=EAGAIN:when=2",),
             output=MKDIR + FAREWELL + SUCCESS, tree=["d a"]),
    injected("an interrupted wait for input is waited again",
             send("exit\n"), inject=("read:error=EAGAIN:when=1", "poll:error=EINTR:when=1"),
             output=FAREWELL),
    # The wait leaves the read's EAGAIN behind it: the end of the input that
    # follows must be taken as the end, not as one more read to wait for.
    injected("a read that would block, then the end of the input: the run ends",
             inject=("read:error=EAGAIN:when=1",), output=FAREWELL),
    injected("a wait for input that fails ends the run as the end of input does",
             inject=("read:error=EAGAIN:when=1", "poll:error=ENOMEM:when=1"), output=FAREWELL),
    injected("an interrupted farewell write is written again",
             send("exit\n"), inject=("write:error=EINTR:when=1",), output=FAREWELL),
    injected("a farewell write that would block waits, then writes",
             send("exit\n"), inject=("write:error=EAGAIN:when=1",), output=FAREWELL),
    # A write that takes nothing (a FUSE file system or a driver may) is
    # made again, as C stdio does.
    injected("a farewell write that writes nothing is written again",
             send("exit\n"), inject=("write:retval=0:when=1",), output=FAREWELL),
    # The output stream writes through the same calls: its lines are not lost.
    injected("an interrupted write of a listing line is written again",
             send("dir\n"), send("exit\n"), inject=("write:error=EINTR:when=1",),
             output=DOTS + FAREWELL),
    injected("a listing line's write that would block waits, then writes",
             send("dir\n"), send("exit\n"), inject=("write:error=EAGAIN:when=1",),
             output=DOTS + FAREWELL),
    # Two or more in a row: a retry that gives up after one would end the
    # run at the first command, or lose the line.
    injected("a command read interrupted twice in a row is read again",
             send("mkdir\n"), send("a\n"), send("exit\n"), inject=("read:error=EINTR:when=1..2",),
             output=MKDIR + FAREWELL + SUCCESS, tree=["d a"]),
    injected("a command read that would block three times in a row waits each time",
             send("mkdir\n"), send("a\n"), send("exit\n"),
             inject=("read:error=EAGAIN:when=1..3",), output=MKDIR + FAREWELL + SUCCESS,
             tree=["d a"]),
    # (strace keeps one rule for each call: the last given.)
    injected("a name read interrupted three times in a row is read again",
             send("mkdir\n"), send("a\n"), send("exit\n"), inject=("read:error=EINTR:when=2..4",),
             output=MKDIR + FAREWELL + SUCCESS, tree=["d a"]),
    injected("a name read that would block twice in a row waits each time",
             send("mkdir\n"), send("a\n"), send("exit\n"), inject=("read:error=EAGAIN:when=2..3",),
             output=MKDIR + FAREWELL + SUCCESS, tree=["d a"]),
    injected("a farewell write interrupted twice in a row is written again",
             send("exit\n"), inject=("write:error=EINTR:when=1..2",), output=FAREWELL),
    injected("a listing line's write that would block twice in a row waits each time",
             send("dir\n"), send("exit\n"), inject=("write:error=EAGAIN:when=1..2",),
             output=DOTS + FAREWELL),
    # A short write of some bytes: the rest goes on from the byte after them.
    # (strace answers for the kernel, which writes nothing of them.)
    injected("a farewell write that takes 5 bytes is carried on from the sixth",
             send("exit\n"), inject=("write:retval=5:when=1",), output=FAREWELL[5:]),
    injected("a listing line's write that takes 3 bytes is carried on from the fourth",
             send("dir\n"), send("exit\n"), inject=("write:retval=3:when=1",),
             output=DOTS[3:] + FAREWELL),
    # Where poll refuses (as under an open-file limit of 0, which strace
    # cannot start under), the wait is select's: glibc's select is pselect6.
    injected("a wait that poll refuses is select's, and an interrupted one is waited again",
             send("mkdir\n"), send("a\n"), send("exit\n"),
             inject=("read:error=EAGAIN:when=1", "poll:error=EINVAL:when=1",
                     "pselect6:error=EINTR:when=1"), output=MKDIR + FAREWELL + SUCCESS,
             tree=["d a"]),
    injected("a wait that poll refuses and select fails ends the run as the end of input does",
             Meanwhile(stopped_if_reading), inject=("read:error=EAGAIN:when=1", "poll:error=EINVAL:when=1",
                                             "pselect6:error=ENOMEM:when=1"), output=FAREWELL),
    injected("a farewell write whose wait poll refuses waits in select, then writes",
             send("exit\n"), inject=("write:error=EAGAIN:when=1", "poll:error=EINVAL:when=1"),
             output=FAREWELL),
    injected("a farewell write whose wait fails: status 0",
             send("exit\n"), inject=("write:error=EAGAIN:when=1", "poll:error=ENOMEM:when=1"),
             output="", status=0),
]

# A search that cannot start prints nothing; one that breaks off ends the
# listing there; a search that cannot be closed changes nothing.
ROWS += [
    injected("the current directory cannot be opened: nothing is listed",
             send("dir\n"), send("exit\n"), inject=("openat:error=EMFILE:when=1",), output=FAREWELL),
    injected("the directory stream cannot be made: nothing is listed",
             send("dir\n"), send("exit\n"), inject=("newfstatat:error=ENOMEM:when=1",),
             output=FAREWELL),
    injected("the first read of the directory fails: nothing is listed",
             send("dir\n"), send("exit\n"), inject=("getdents64:error=EIO:when=1",),
             output=FAREWELL),
    injected("a later read of the directory fails: the listing ends there",
             send("dir\n"), send("exit\n"), fixture=["f a 1"],
             inject=("getdents64:error=EIO:when=2",), output=DOTS + "a\t(1)\n" + FAREWELL),
    # A search that fails to start gives its descriptor back: with no more
    # than 5 (two for the shell, as above), the third listing needs one.
    injected("two searches whose first read fails, then one that lists, with no more than 5 "
             "descriptors", send("dir\n"), send("dir\n"), send("dir\n"), send("exit\n"),
             inject=("getdents64:error=EIO:when=1..2",), descriptor_limit=5,
             output=DOTS + FAREWELL),
    injected("two directory streams that cannot be made, then a search that lists, with no "
             "more than 5 descriptors", send("dir\n"), send("dir\n"), send("dir\n"),
             send("exit\n"), inject=("newfstatat:error=ENOMEM:when=1..2",), descriptor_limit=5,
             output=DOTS + FAREWELL),
    # The stream's look at the directory is the first newfstatat, and two
    # more ask whether it is the root; the file's is the fourth.
    injected("a file that cannot be looked at is listed with size 0",
             send("dir\n"), send("exit\n"), fixture=["f a 7"],
             inject=("newfstatat:error=EACCES:when=4",), output=DOTS + "a\t(0)\n" + FAREWELL),
    injected("a directory whose parent cannot be looked at lists as any but the root",
             send("dir\n"), send("exit\n"), inject=("newfstatat:error=EACCES:when=3",),
             output=DOTS + FAREWELL),
    injected("a search that cannot be closed changes nothing",
             send("dir\n"), send("mkdir\n"), send("b\n"), send("exit\n"),
             inject=("close:error=EIO:when=1",),
             output=DOTS + MKDIR + FAREWELL + SUCCESS, tree=["d b"]),
]
