"""The shell under the tightest limits a process can be given. Native
static build only: a sanitizer's runtime needs descriptors of its own."""

from rows import row, send
from texts import DOTS, FAREWELL, RDDIR, error_line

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
