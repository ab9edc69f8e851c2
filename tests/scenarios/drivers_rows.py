"""The documents' drivers, run as their readers run them, on the inputs
that break a driver: docs/DRIVING.md's drive.py (on both builds, and started as
"drive.py wine tarnwick.exe") and README.txt's drive.exe, built from the
zip's drive.c as README.txt says and started at Wine's cmd; and README.txt's
batch file lines, run by Wine's cmd. Each row gives
the driver its whole input at once, as from a file, and the driver must
give every line its own read, pass on the shell's bytes, and end with the
shell's status when the shell ends, even with lines left to send.
"""

import shlex

from documents_rows import document_lines
from rows import row, send
from texts import DOTS, FAREWELL, MKDIR, SUCCESS

DRIVE_PY = "drive.py tarnwick"
DRIVE_PY_WINE = "drive.py wine tarnwick.exe"
DRIVE_EXE = "wine cmd /c 'drive.exe tarnwick.exe'"
DRIVERS = [(DRIVE_PY, ("native", "win32")), (DRIVE_PY_WINE, ("win32",)),
           (DRIVE_EXE, ("win32",))]

NAMES = ["d%02d" % number for number in range(1, 21)]
MANY = ["f entry-%03d.txt 10" % number for number in range(400)]
# A line the shell reads a thousand bytes at a time, whose second read is
# exit: the shell ends with far more than a pipe holds still to come, which
# drive.py has read and must not wait to write. (drive.exe reads no further
# than it sends, and the row's own write of it into the driver's input
# would wait for ever: it is given a line a pipe holds.)
def exit_in_a_long_line(rest):
    return "x" * 1000 + "exit" + "y" * rest + "\n"


def cases(driver):
    """(what, input, output, tree, status) of each case for the driver."""
    rest = 30000 if driver == DRIVE_EXE else 300000
    return [
        ("exit, then two more lines", "exit\ndir\ndir\n", FAREWELL, [], 1),
        ("a name prompt answered exit, then two more lines", "mkdir\nexit\ndir\ndir\n",
         MKDIR + FAREWELL + SUCCESS, ["d exit"], 1),
        ("exit in the second read of a line of %d bytes, then more" % (rest + 1005),
         exit_in_a_long_line(rest) + "dir\n", FAREWELL, [], 1),
        ("twenty directories made and listed: every line is its own read",
         "".join("mkdir\n%s\n" % name for name in NAMES) + "dir\nexit\n",
         MKDIR + (SUCCESS + MKDIR) * 19 + SUCCESS + DOTS
         + "".join("Directory :%s\n" % name for name in NAMES) + FAREWELL,
         ["d " + name for name in NAMES], 1),
        ("the input ends without exit, in a line without a line end", "mkdir\nlast",
         MKDIR + FAREWELL + SUCCESS, ["d last"], 1),
    ]


ROWS = [
    # Nothing on standard error: no traceback of a write to a shell gone.
    row("%s: %s" % (driver, what), send(data), output=output, tree=tree, status=status,
        stderr="", driver=driver, builds=builds)
    for driver, builds in DRIVERS
    for what, data, output, tree, status in cases(driver)
] + [
    # More than an output pipe holds: a driver that read the shell's
    # output only at the end would wait for ever with the shell.
    row("%s: a listing of 400 files, then exit" % driver, send("dir\nexit\n"),
        output=DOTS + "".join(entry[2:-3] + "\t(10)\n" for entry in MANY) + FAREWELL,
        fixture=MANY, driver=driver, builds=builds)
    for driver, builds in DRIVERS
] + [
    # A command that cannot start: the driver ends, with its own status.
    # (What Wine says then is Wine's own.)
    row("drive.py: a Windows program Wine cannot find, status 1", send("dir\nexit\n"),
        output=None, status=1, driver="drive.py wine nothere.exe", builds=("win32",)),
    row("drive.exe: a program that cannot start, status 255", send("dir\nexit\n"),
        output="", status=255, driver="wine cmd /c 'drive.exe nothere.exe'",
        builds=("win32",)),
]


def batch_file():
    """README.txt's batch file lines, as a batch file's text."""
    lines = document_lines("docs/README-windows.txt.in")
    start = next(number for number, line in enumerate(lines)
                 if "In a batch file" in line) + 2
    end = lines.index("", start)
    return "".join(line.strip() + "\r\n" for line in lines[start:end])


def batch_driver(commands, tarnwick_found=True):
    """The batch file and its commands.txt put in the folder, then run by
    Wine's cmd; without tarnwick.exe anywhere cmd looks, if so asked."""
    write = "printf %%s %s > check.bat && printf %%s %s > commands.txt && " % (
        shlex.quote(batch_file()), shlex.quote(commands))
    return write + ("" if tarnwick_found else "env -u WINEPATH ") + "wine cmd /c check.bat"


BATCH_FILES = ["f check.bat", "f commands.txt"]
ROWS += [
    # The farewell text written: no line of the batch file's own.
    row("README.txt's batch file, the shell ending normally", output=FAREWELL,
        tree=BATCH_FILES, driver=batch_driver("exit\n"), builds=("win32",)),
    # cmd's own errorlevel for a program it cannot find, 9009, which is
    # also the batch file's, cut to 8 bits as a Unix status; what cmd says
    # then is cmd's.
    row("README.txt's batch file, tarnwick.exe not found", output="tarnwick.exe was not found\n",
        status=9009 % 256, tree=BATCH_FILES, driver=batch_driver("exit\n", tarnwick_found=False),
        builds=("win32",)),
]
