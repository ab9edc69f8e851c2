"""Faults and bad input: the shell neither crashes nor hangs, says what it
always says, and touches no directory but the ones it was asked for."""

import dataclasses
import os
import signal
import time

from listing_rows import listing_of_root
from proc import WRITE_CALL_X86_64, blocked_calls, tasks_of
from rows import Answer, Meanwhile, answer_row, row, send
from texts import DOTS, FAREWELL, MKDIR, RDDIR, SUCCESS, error_line

MANY = ["f entry-%04d.txt 10" % number for number in range(4000)]


def make_input_nonblocking(session):
    session.set_input_blocking(False)


def make_output_nonblocking(session):
    session.set_output_blocking(False)


def stuck_writing(session):
    """Whether the shell waits in write, or polls its output: a write to a
    non-blocking descriptor waits there. Its input is blocking whenever a
    row asks this, so a poll of the shell's own is for its output."""
    shell = session.shell_pid()
    return any(call == WRITE_CALL_X86_64 or (call in session.poll_calls and owner == shell)
               for owner, call, _ in blocked_calls(session.process.pid))


def wait_until_writing(session):
    """Until the shell is stuck writing (a shell whose writes do not wait
    never is: then 30 s)."""
    deadline = time.monotonic() + 30
    while not stuck_writing(session) and time.monotonic() < deadline:
        time.sleep(0.001)


def list_into_nonblocking_output(session):
    """Makes standard output non-blocking behind the shell's back, has it
    list more than the pipe holds, and reads nothing until the shell waits
    to write: a listing whose writes did not wait would be cut."""
    make_output_nonblocking(session)
    os.write(session.input_write, b"dir\n")
    wait_until_writing(session)


def close_reader_mid_listing(session):
    """Starts a listing too long for the pipe, waits until the shell is stuck
    writing it, and goes away: the rest of the listing has no reader."""
    os.write(session.input_write, b"dir\n")
    wait_until_writing(session)
    session.close_output()


def remove_directory_mid_listing(session):
    """Starts a listing too long for the pipe and, while the shell is stuck
    writing it, removes the directory it is listing, entries and all."""
    os.write(session.input_write, b"dir\n")
    wait_until_writing(session)
    for name in os.listdir(session.directory):
        os.unlink(os.path.join(session.directory, name))
    os.rmdir(session.directory)


ROWS = [
    row("output to a full disk: every write fails quietly, status 0",
        send("mkdir\n"), send("made\n"), send("dir\n"), send("exit\n"), stdout="full",
        output="", status=0, tree=["d made"]),
    row("the reader of the output gone before the farewell text: status 0",
        send("mkdir\n"), send("made\n"), Meanwhile(lambda session: session.close_output()),
        send("exit\n"), output=None, status=0, tree=["d made"]),
    row("the reader of the output goes away in the middle of a listing",
        Meanwhile(close_reader_mid_listing), send("mkdir\n"), send("after\n"), send("exit\n"),
        fixture=MANY, output=None, status=0, tree=sorted(["f " + e[2:-3] for e in MANY]
                                                          + ["d after"]),
        builds=("native",)),
    row("a directory removed while it is listed: the listing ends, the shell goes on",
        Meanwhile(remove_directory_mid_listing), send("mkdir\n"), send("after\n"), send("exit\n"),
        fixture=["d listed"] + ["f listed/" + entry[2:] for entry in MANY], cwd="listed",
        output=None, tree=[], builds=("native",)),
    # A read that meets the end of such an input is the end, not a retry.
    row("standard input left non-blocking, and the input then ends: the run ends",
        send("mkdir\n"), send("a\n"), stdin="nonblocking",
        output=MKDIR + FAREWELL + SUCCESS, tree=["d a"], builds=("native",)),
    row("standard input left non-blocking: the shell still waits for every read",
        send("mkdir\n"), send("a\n"), send("exit\n"), stdin="nonblocking",
        output=MKDIR + FAREWELL + SUCCESS, tree=["d a"], builds=("native",)),
    # Nothing it writes can be seen, but the reads still wait.
    row("standard input left non-blocking, and standard output closed: the commands still run",
        send("mkdir\n"), send("a\n"), send("exit\n"), stdin="nonblocking", stdout="closed",
        output="", status=0, tree=["d a"], builds=("native",)),
    # Made non-blocking behind the shell's back while it waits for a command,
    # the descriptors are blocking again before the command runs: the name
    # prompt still waits for its name, and a long listing is not cut.
    row("standard input made non-blocking while the shell waits",
        Meanwhile(make_input_nonblocking), send("rddir\n"), send("old\n"), send("exit\n"),
        fixture=["d old"], output=RDDIR + FAREWELL + SUCCESS, tree=[],
        builds=("native",)),
    # ... and while it waits for a name, in the middle of it, or at a blank
    # line: every read of a name waits as the command read does. (Wine waits
    # for such a pipe where /proc does not show it, so these rows are the
    # native build's.)
    row("standard input made non-blocking at a name prompt, the name then sent in two pieces",
        send("mkdir\n"), Meanwhile(make_input_nonblocking), send("fo"), send("o\n"), send("dir\n"),
        send("exit\n"), output=MKDIR + SUCCESS + DOTS + "Directory :foo\n" + FAREWELL,
        tree=["d foo"], builds=("native",)),
    row("standard input made non-blocking at a name prompt, then a blank line",
        send("rddir\n"), Meanwhile(make_input_nonblocking), send("\n"), send("old\n"), send("exit\n"),
        fixture=["d old"], output=RDDIR + FAREWELL + SUCCESS, tree=[],
        builds=("native",)),
    row("a terminal made non-blocking at a name prompt, then Enter alone",
        send("mkdir\n"), Meanwhile(make_input_nonblocking),
        send("\n"), send("foo\n"), send("exit\n"), terminal=True,
        output="mkdir\n" + MKDIR + "\nfoo\nexit\n" + FAREWELL + SUCCESS,
        tree=["d foo"], builds=("native",)),
    row("standard output made non-blocking while the shell waits",
        Meanwhile(list_into_nonblocking_output), send("exit\n"), fixture=MANY,
        output=DOTS + "".join(entry[2:-3] + "\t(10)\n" for entry in MANY) + FAREWELL,
        builds=("native",)),
    # Past the file-size limit a write fails like any other: the listing is
    # cut, the commands after it still run, and the farewell write fails.
    row("output to a file past the file-size limit",
        send("dir\n"), send("mkdir\n"), send("after\n"), send("exit\n"), fixture=MANY,
        stdout="file", file_size_limit=64, output=None, status=0,
        tree=sorted(["f " + e[2:-3] for e in MANY] + ["d after"]), builds=("native",)),
    row("standard input a directory: the first read fails and the run ends",
        stdin="directory", output=FAREWELL, builds=("native",)),
    # Wine keeps the directory by its name, which is gone: the same 3.
    row("mkdir in a current directory removed under the shell",
        Meanwhile(lambda session: os.rmdir(session.directory)), send("mkdir\n"), send("x\n"),
        send("exit\n"), fixture=["d gone"], cwd="gone",
        output=MKDIR + error_line(3) + FAREWELL, tree=[]),
    # POSIX still has the directory in use; Wine finds no such name.
    row("rddir . in a current directory removed under the shell: 32 on POSIX, 2 under Wine",
        Meanwhile(lambda session: os.rmdir(session.directory)), send("rddir\n"), send(".\n"),
        send("exit\n"), fixture=["d gone"], cwd="gone",
        output=RDDIR + error_line(32) + FAREWELL, tree=[],
        win32=dict(output=RDDIR + error_line(2) + FAREWELL)),
    # Started there, the Windows build runs at the root instead, where mkdir
    # and rddir would act too (the row's root is read-only).
    row("started in a directory removed before it started: POSIX lists nothing, Wine the root",
        send("dir\n"), driver="mkdir gone && cd gone && rmdir ../gone && exec tarnwick",
        output=FAREWELL, win32=dict(output=DOTS + listing_of_root("win32") + FAREWELL)),
    # Wine starts the Windows build in its prefix's C:\ instead, where the
    # rows cannot follow: Wine runs for the prefix's owner alone.
    row("mkdir in a current directory the shell may not read or write: Error code = 5",
        send("mkdir\n"), send("x\n"), send("exit\n"),
        fixture=["d sealed", "unreadable sealed"], cwd="sealed", unprivileged=True,
        output=MKDIR + error_line(5) + FAREWELL, builds=("native",)),
    # A removed directory reads as holding nothing, not even . and ..: the
    # search that finds nothing gives back all it took.
    row("dir in a current directory removed under the shell: nothing is listed",
        Meanwhile(lambda session: os.rmdir(session.directory)), send("dir\n"), send("exit\n"),
        fixture=["d gone"], cwd="gone", output=FAREWELL, tree=[], builds=("native",)),
    row("mkdir in a current directory renamed under the shell: made in it, by its new name",
        Meanwhile(lambda session: os.rename(session.directory, session.directory + "-moved")),
        send("mkdir\n"), send("x\n"), send("exit\n"), fixture=["d here"], cwd="here",
        output=MKDIR + FAREWELL + SUCCESS, tree=["d here-moved", "d here-moved/x"],
        builds=("native",)),
    row("a NUL byte ends a command word's text and a name",
        send("di\0r\n"), send("dir\0x\n"), send("mkdir\n"), send("a\0b\n"), send("exit\n"),
        output=DOTS + MKDIR + FAREWELL + SUCCESS, tree=["d a"]),
    row("a CR without LF separates words",
        send("mkdir\n"), send("a\rb\n"), send("mkdir\n"), send("exit\n"),
        output=MKDIR + SUCCESS + MKDIR + FAREWELL + SUCCESS, tree=["d a", "d b"]),
    row("0x1A is an ordinary byte of a POSIX name",
        send("mkdir\n"), send("\x1a\n"), send("exit\n"),
        output=MKDIR + FAREWELL + SUCCESS, tree=["d \x1a"], builds=("native",)),
    row("a 1 MB line with no line end is read 1000 bytes at a time and ignored",
        send("x" * 1000000), output=FAREWELL),
    row("bytes 0x80-0xFF and control bytes in command lines do nothing",
        send("\xff\xfe\x80dir\n"), send("\x1b[Aexit\n"), send("\t\v\f\n"), output=FAREWELL),
]

# A read-only file system: Windows first says what is wrong with the name,
# and only then that it may not change the disk.
ON_READ_ONLY = "on a read-only file system"
READ_ONLY = [
    Answer("mkdir", "new", 5, what="new " + ON_READ_ONLY),
    Answer("mkdir", "here", 183, what="here " + ON_READ_ONLY, fixture=["d here"]),
    Answer("mkdir", "nope/new", 3, what="nope/new " + ON_READ_ONLY),
    Answer("rddir", "empty", 5, what="empty " + ON_READ_ONLY, fixture=["d empty"]),
    Answer("rddir", "missing", 2, what="missing " + ON_READ_ONLY),
    Answer("rddir", "nope/missing", 3, what="nope/missing " + ON_READ_ONLY),
    Answer("rddir", "afile/sub", 3, what="afile/sub " + ON_READ_ONLY, fixture=["f afile 0"]),
    Answer("rddir", "full", 145, what="full " + ON_READ_ONLY, fixture=["d full", "f full/x 1"]),
    Answer("rddir", "afile", 267, what="afile " + ON_READ_ONLY, fixture=["f afile 0"]),
    Answer("rddir", "p" * 256, 206, what="a part of 256 bytes " + ON_READ_ONLY),
]

ROWS += [answer_row(dataclasses.replace(answer, options=dict(read_only=True, builds=("native",))))
         for answer in READ_ONLY]


def shell_process(session):
    """The shell's own process: natively its program's; under Wine the one
    that Wine starts with the .exe's path as its first argument."""
    found = session.shell_pid()
    wanted = session.target.command[-1].encode()
    for owner, _ in tasks_of(session.process.pid) if found is None else ():
        try:
            with open("/proc/%d/cmdline" % owner, "rb") as handle:
                if handle.read().split(b"\0")[0] == wanted:
                    return owner
        except OSError:
            continue
    return found


def signal_shell(number):
    return Meanwhile(lambda session: os.kill(shell_process(session), number))


# Signals while the shell waits, with a success pending. Natively the shell
# ends by the signal, which the sandbox reports as 128 + its number, and the
# pending text is lost. Wine ignores SIGUSR1, and ends at SIGQUIT with
# status 0. (SIGQUIT natively dumps core, wherever the machine's settings
# put it: Wine's row alone. Wine takes SIGINT for Ctrl+C, and its thread
# for that ends the process with 0 while the shell's read, broken off,
# ends the session with 1: which is first is the scheduler's, so the Windows
# build has no SIGINT row.)
ROWS += [
    row("SIGINT with a success pending: the shell ends by the signal, and the success is lost",
        send("mkdir\n"), send("a\n"), signal_shell(signal.SIGINT), output=MKDIR,
        status=128 + signal.SIGINT, tree=["d a"], builds=("native",)),
    row("SIGUSR1 with a success pending: killed on POSIX, ignored under Wine",
        send("mkdir\n"), send("a\n"), signal_shell(signal.SIGUSR1), output=MKDIR,
        status=128 + signal.SIGUSR1, tree=["d a"],
        win32=dict(output=MKDIR + FAREWELL + SUCCESS, status=1)),
    row("SIGQUIT under Wine: status 0, a pending success lost",
        send("mkdir\n"), send("a\n"), signal_shell(signal.SIGQUIT), output=MKDIR, status=0,
        tree=["d a"], builds=("win32",)),
]
