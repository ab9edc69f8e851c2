"""The documents' drivers, run as their readers run them, on the inputs
that break a driver: docs/DRIVING.md's drive.py (on both builds, and started as
"drive.py wine tarnwick.exe") and README.txt's drive.exe, built from the
zip's drive.c as README.txt says and started at Wine's cmd; README.txt's
batch file lines, run by Wine's cmd; the command-by-command drivers,
DRIVING.md's answers.py and the zip's answers.c, each given 200 commands;
and the documents' statements on files piped in whole, script(1) and a
pseudo console. Most rows give the driver its whole input at once, as
from a file, and the driver must give every line its own read, pass on
the shell's bytes, and end with the shell's status when the shell ends,
even with lines left to send; in the pause rows its input stays open and
silent, and the driver must end with the shell all the same.
"""

import os
import shlex

from documents_rows import document_lines
from rows import Meanwhile, row, send
from texts import DOTS, FAREWELL, MKDIR, SUCCESS, error_line

HERE = os.path.dirname(os.path.abspath(__file__))

DRIVE_PY = "drive.py tarnwick"
DRIVE_PY_WINE = "drive.py wine tarnwick.exe"
DRIVE_EXE = "wine cmd /c 'drive.exe tarnwick.exe'"
DRIVERS = [(DRIVE_PY, ("native", "win32")), (DRIVE_PY_WINE, ("win32",)),
           (DRIVE_EXE, ("win32",))]

NAMES = ["d%02d" % number for number in range(1, 21)]
MANY = ["f entry-%03d.txt 10" % number for number in range(400)]
# A line the shell reads a thousand bytes at a time, whose second read is
# exit: the shell ends with more than a driver has sent still to come. (A
# driver reads no further than it sends, and the row's own write of the
# line into the driver's input would wait for ever: it is given a line a
# pipe holds.)
LONG_LINE = "x" * 1000 + "exit" + "y" * 30000 + "\n"


def cases(driver):
    """(what, input, output, tree, status) of each case for the driver."""
    return [
        ("exit, then two more lines", "exit\ndir\ndir\n", FAREWELL, [], 1),
        ("a name prompt answered exit, then two more lines", "mkdir\nexit\ndir\ndir\n",
         MKDIR + FAREWELL + SUCCESS, ["d exit"], 1),
        ("exit in the second read of a line of %d bytes, then more" % len(LONG_LINE),
         LONG_LINE + "dir\n", FAREWELL, [], 1),
        ("twenty directories made and listed: every line is its own read",
         "".join("mkdir\n%s\n" % name for name in NAMES) + "dir\nexit\n",
         MKDIR + (SUCCESS + MKDIR) * 19 + SUCCESS + DOTS
         + "".join("Directory :%s\n" % name for name in NAMES) + FAREWELL,
         ["d " + name for name in NAMES], 1),
        ("the input ends without exit, in a line without a line end", "mkdir\nlast",
         MKDIR + FAREWELL + SUCCESS, ["d last"], 1),
        # A driver that ends lines at LF alone sends the three as one read.
        ("lines ended by a CR alone", "mkdir\rdocs\rexit\r", MKDIR + FAREWELL + SUCCESS,
         ["d docs"], 1),
        ("lines ended by CR LF, and by a CR alone", "mkdir\r\ndocs\rmkdir\r\nmore\r\nexit\r",
         MKDIR + SUCCESS + MKDIR + FAREWELL + SUCCESS, ["d docs", "d more"], 1),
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
        stderr='drive: cannot start "nothere.exe": File not found (error 2)\r\n',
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


def held(driver):
    """The driver given exit, and then input that stays open and silent for
    20 s (the shell's end comes long before), as held_input.py holds it."""
    return "python3 %s 'exit\\n' 20 'dir\\n' -- %s" % (os.path.join(HERE, "held_input.py"),
                                                       driver)


ROWS += [
    # The pause is real: a driver that waits for its own input outlives it,
    # and held_input.py says so.
    row("%s: input that pauses after exit: the driver ends with the shell" % driver,
        output=FAREWELL, status=1, stderr="", driver=held(driver), builds=builds)
    for driver, builds in DRIVERS
] + [
    # A command that cannot start, or none: one line, and 255.
    row("drive.py: a command that does not exist", send("exit\n"), output="", status=255,
        stderr='drive.py: cannot start "/nonexistent/tarnwick" (No such file or directory)\n',
        driver="drive.py /nonexistent/tarnwick", builds=("native",)),
    row("drive.py: no command", send("exit\n"), output="", status=255,
        stderr="drive.py: no command given (drive.py COMMAND [ARGUMENT...])\n",
        driver="drive.py", builds=("native",)),
    row("drive.py: its own input closed", output="", status=255,
        stderr="drive.py: no standard input (Bad file descriptor)\n",
        driver="drive.py tarnwick <&-", builds=("native",)),
    row("drive.exe: no command", send("exit\n"), output="", status=255,
        stderr="drive: no command given (drive.exe COMMAND LINE)\r\n",
        driver="wine cmd /c drive.exe", builds=("win32",)),
    # A shell killed by a signal: 128 and its number, as a shell gives it.
    row("drive.py: a command killed by signal 9", send("exit\n"), output="", status=128 + 9,
        stderr="drive.py: sh was killed by signal 9\n", driver="drive.py sh -c 'kill -9 $$'",
        builds=("native",)),
    # A line of 25 MB with drive.py under a memory limit of 20 MB (a soft
    # one, which the shell lifts for itself: a sanitizer's runtime needs far
    # more): a driver that holds the line whole fails, and the shell, seeing
    # only the end of its input, would end as normal.
    row("drive.py: a line of 25 MB, under a memory limit of 20 MB", output=FAREWELL, status=1,
        stderr="", driver="head -c 25000000 /dev/zero | (ulimit -S -v 20000; exec drive.py "
                          "sh -c 'ulimit -S -v unlimited; exec tarnwick')", builds=("native",)),
]

# A batch file's line ends its command with the blank before "<", which cmd
# passes on: the program is named without it.
ROWS += [
    row("drive.exe, from a batch file: a program that cannot start, named as written",
        output="", status=255, tree=["f check.bat", "f commands.txt"],
        stderr='drive: cannot start "nothere.exe": File not found (error 2)\r\n',
        driver="printf 'exit\\r\\n' > commands.txt && "
               "printf '@drive.exe nothere.exe < commands.txt\\r\\n' > check.bat && "
               "wine cmd /c check.bat", builds=("win32",)),
]

# 200 commands through the command-by-command drivers: answers.py on both
# builds (for the Windows build also started as "wine tarnwick.exe"), and
# the zip's answers.c in a Windows program under Wine. Each program checks
# every answer whole.
ANSWERS_CHECK = "python3 %s" % os.path.join(HERE, "answers_check.py")
ANSWERED = "200 answers as expected; exit code 1\n"
ROWS += [
    # Its report goes to standard error, whose line ends are Python's on
    # both builds.
    row("answers.py: 200 commands, each answer whole", output="", status=0, stderr=ANSWERED,
        driver=ANSWERS_CHECK + " tarnwick"),
    row("answers.py: 200 commands to wine tarnwick.exe, each answer whole", output="", status=0,
        stderr=ANSWERED, driver=ANSWERS_CHECK + " wine tarnwick.exe", builds=("win32",)),
    row("answers.c: 200 commands from a Windows program, each answer whole", output=ANSWERED,
        status=0, driver="wine answers_check.exe tarnwick.exe", builds=("win32",)),
]


def script_file(name, line_end):
    """A command that writes the file of mkdir, docs, 300 dir lines and exit
    that the documents tell of, with the line end given."""
    lines = "mkdir docs" + " dir" * 300 + " exit"
    return "printf '%%s%s' %s > %s" % (line_end, lines, name)


ROWS += [
    # Of a file over 1000 bytes, the name prompt reads on at byte 1001, in
    # the middle of a dir line: "ir" (1,216 bytes), "r" (1,519 bytes).
    row("a file of 1,216 bytes given whole: the name is what stands at byte 1001",
        output=MKDIR + FAREWELL + SUCCESS, tree=["f c.lf", "d ir"],
        driver=script_file("c.lf", "\\n") + " && tarnwick < c.lf"),
    row("README.txt: type script.txt | tarnwick.exe, of 1,519 bytes, makes r",
        output=MKDIR + FAREWELL + SUCCESS, tree=["f script.txt", "d r"],
        driver=script_file("script.txt", "\\r\\n") + " && wine cmd /c 'type script.txt | tarnwick.exe'",
        builds=("win32",)),
    # The terminal hands over a last line without its line end only with
    # the end of the input, and the shell then waits for ever: awk 1 ends it.
    row("DRIVING.md: awk 1 ends the last line of a file for script",
        output="", tree=["f commands.txt", "d docs"],
        driver="printf 'mkdir\\ndocs' > commands.txt && "
               "awk 1 commands.txt | script -qec tarnwick /dev/null >/dev/null",
        builds=("native",)),
    # The pseudo console's child opens CONIN$ and CONOUT$ itself; what comes
    # back is the console's drawing, which pseudo_console.exe drops.
    row("README.txt: 200 mkdir commands through a pseudo console, by cmd on CONIN$ and CONOUT$",
        output="exit code 1\n", status=0, tree=["d p%03d" % number for number in range(1, 201)],
        driver="wine pseudo_console.exe 200", builds=("win32",)),
]


def remove_directory_under_shell(session):
    os.rmdir(session.directory)


# The marker answers.py and answers.c send after each command refuses a name
# by its length alone, on both builds, even where the current directory has
# been removed under the shell; the marker of a name that exists would not
# do, as under Wine "mkdir ." then makes the directory again, and no line
# comes.
ROWS += [
    row("the marker, mkdir with a name of 261 bytes, in a directory removed under the shell: 206",
        Meanwhile(remove_directory_under_shell), send("mkdir\n"), send("x" * 261 + "\n"),
        send("exit\n"), fixture=["d gone"], cwd="gone", output=MKDIR + error_line(206) + FAREWELL,
        tree=[]),
    row("mkdir . in a directory removed under the shell: 183 on POSIX, made again under Wine",
        Meanwhile(remove_directory_under_shell), send("mkdir\n"), send(".\n"), send("exit\n"),
        fixture=["d gone"], cwd="gone", output=MKDIR + error_line(183) + FAREWELL, tree=[],
        win32=dict(output=MKDIR + FAREWELL + SUCCESS, tree=["d gone"])),
]
