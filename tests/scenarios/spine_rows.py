"""Start, the command loop and the end of the process."""

from proc import descriptor_link
from rows import Meanwhile, row, send, shows
from texts import DOTS, FAREWELL, MKDIR, RDDIR, SUCCESS


def output_descriptor_free(session):
    """Started with standard output closed, a listing opens the directory on
    another descriptor: descriptor 1 is free again once it is over."""
    held = descriptor_link(session.shell_pid(), 1)
    if held is not None:
        raise AssertionError("after the listing descriptor 1 is open on %r" % held)


# The shell ends at exit itself, not at the end of the input after it.
ROWS = [
    row("exit as the first command writes only the farewell text",
        send("exit\n"), shows(FAREWELL), output=FAREWELL),
] + [
    row("%r ends the run: only the first four characters count" % line,
        send(line), shows(FAREWELL), output=FAREWELL)
    for line in ("exiting\n", "exit now\n", "exit")
] + [
    # Only the bytes of this read count: the longer line before it is still
    # in the buffer, behind the terminator.
    row("a short read after a longer line is no command, whatever followed it before",
        send("xxxt\n"), send("exi"), send("dir\n"), send("exit\n"), output=DOTS + FAREWELL),
] + [
    row("lines that are no command print nothing",
        *[step for line in ("hello\n", "\n", "DIR\n", "Exit\n", "MKDIR\n", " dir\n",
                            "\tdir\n", "di\n", "exi\n", "mkdi\n", "rddi\n")
          for step in (send(line), shows(""))],
        send("exit\n"), output=FAREWELL),
    row("the end of input ends the run like exit",
        output=FAREWELL),
    row("the end of input after a line that is no command",
        send("hello\n"), shows(""), output=FAREWELL),
    row("arguments change nothing",
        send("exit\n"), args=("dir", "/?", "exit"), output=FAREWELL),
    row("dir, dirt and directory all list",
        send("dirt\n"), shows(DOTS), send("directory\n"), shows(DOTS * 2),
        send("dir x\n"), send("exit\n"), output=DOTS * 3 + FAREWELL),
    row("rddir is not taken for dir",
        send("rddir\n"), shows(RDDIR), output=RDDIR + FAREWELL),
    row("a 1500-byte line is two reads: the 1001st byte starts the second",
        send("x" * 1000 + "dir" + "y" * 496 + "\n"), send("exit\n"),
        output=DOTS + FAREWELL),
    row("a 1000-byte read that ends one byte short of a command word",
        send("x" * 999 + "dir" + "y" * 497 + "\n"), send("exit\n"), output=FAREWELL),
    row("a chunk of several lines acts on its first line only",
        send("dir\nexit\nmkdir\nnever\n"), output=DOTS + FAREWELL),
    row("pending text comes out after the farewell text",
        send("mkdir\n"), send("made\n"), send("exit\n"),
        output=MKDIR + FAREWELL + SUCCESS,
        tree=["d made"]),
    # Wine gives a closed descriptor a handle of its own, unlike Windows: the
    # Windows build's answers here are Wine's, as the documents give them.
    row("without standard input the run ends at once with the farewell text",
        stdin="closed", output=FAREWELL),
    row("without standard output the farewell write fails: status 0",
        send("dir\n"), send("exit\n"), stdout="closed", output="", status=0),
    row("without standard output a listing leaves descriptor 1 closed",
        send("dir\n"), Meanwhile(output_descriptor_free), send("exit\n"), stdout="closed",
        output="", status=0, builds=("native",)),
    row("with no standard handles at all: no output, status 6 (under Wine 0)",
        stdin="closed", stdout="closed", output="", status=6, stderr="",
        win32=dict(status=0)),
]

# The fake platform reaches what the real ones will not do on demand.
# Equal standard handles: the two report lines, and the error number as the
# status (as the platform cuts it to 8 bits); the number is unsigned.
EQUAL_HANDLES = [(6, 6), (0, 0), (4294967295, 255)]

ROWS += [
    row("equal standard handles with last error %d: the report, status %d" % (number, status),
        fake="handles=equal;last_error=%d" % number,
        output="In GetStdHandle\nError nunber: %d\n" % number, status=status)
    for number, status in EQUAL_HANDLES
]

# Each line of the report is written as it ends: when the second write
# fails, the first line is out alone.
ROWS.append(
    row("equal standard handles with the report's second write failing: its first line alone",
        fake="handles=equal;last_error=6;failing_writes=2", output="In GetStdHandle\n",
        status=6))

ROWS += [
    row("a failing farewell write ends the run with status 0, pending text still out",
        send("mkdir\n"), send("made\n"), send("exit\n"), fake="failing_writes=2",
        output=MKDIR + SUCCESS, status=0, tree=["d made"]),
]
