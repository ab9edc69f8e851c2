"""The shell on a terminal: what the user sees while typing.

The terminal echoes what is typed and shows every line end as CR LF. The
native build runs on a pseudo-terminal; the Windows build on Wine's console
for that terminal, whose screen is compared rather than its bytes (it draws
with cursor movements).
"""

import os
import signal
import termios
import time

from proc import WRITE_CALL_X86_64, blocked_calls, status_text
from rows import Meanwhile, row, send, shows
from texts import DOTS, FAREWELL, MKDIR, PROMPTS, SUCCESS, error_line


def on_terminal(name, *steps, output, **options):
    return row(name, *steps, output=output, terminal=True, **options)


ROWS = [
    on_terminal("exit typed at the terminal",
                send("exit\n"), shows("exit\n" + FAREWELL), output="exit\n" + FAREWELL),
    on_terminal("the prompt is on the screen before the shell waits; success stays pending",
                send("mkdir\n"), shows("mkdir\n" + MKDIR),
                send("foo\n"), shows("mkdir\n" + MKDIR + "foo\n"),
                send("exit\n"),
                output="mkdir\n" + MKDIR + "foo\nexit\n" + FAREWELL + SUCCESS,
                tree=["d foo"]),
    on_terminal("Enter alone does not end the wait; blanks and tabs before the name are skipped",
                send("mkdir\n"), send("\n"), shows("mkdir\n" + MKDIR + "\n"),
                send(" \t foo\n"), send("exit\n"),
                output="mkdir\n" + MKDIR + "\n \t foo\nexit\n" + FAREWELL + SUCCESS,
                tree=["d foo"],
                # Wine's console echoes a tab as ^I; Windows' moves to the next tab stop.
                win32=dict(output="mkdir\n" + MKDIR + "\n ^I foo\nexit\n" + FAREWELL
                           + SUCCESS)),
    on_terminal("success shows just above the next prompt",
                send("mkdir\n"), send("a\n"), send("mkdir\n"),
                shows("mkdir\n" + MKDIR + "a\nmkdir\n" + SUCCESS + MKDIR),
                send("b\n"), send("exit\n"),
                output="mkdir\n" + MKDIR + "a\nmkdir\n" + SUCCESS + MKDIR
                       + "b\nexit\n" + FAREWELL + SUCCESS,
                tree=["d a", "d b"]),
    on_terminal("a second word on the prompt's line is taken by the next prompt at once",
                send("mkdir\n"), send("a b\n"), send("mkdir\n"),
                shows("mkdir\n" + MKDIR + "a b\nmkdir\n" + SUCCESS + MKDIR),
                send("exit\n"),
                output="mkdir\n" + MKDIR + "a b\nmkdir\n" + SUCCESS + MKDIR
                       + "exit\n" + FAREWELL + SUCCESS,
                tree=["d a", "d b"]),
    # Wine's console takes Ctrl+D for an ordinary key.
    *[on_terminal("Ctrl+D at the %s prompt ends the run as exit does" % command,
                  send(command + "\n"), send("\x04"),
                  shows(command + "\n" + PROMPTS[command] + FAREWELL), fixture=["d a"],
                  output=command + "\n" + PROMPTS[command] + FAREWELL, builds=("native",))
      for command in ("mkdir", "rddir")],
]



def typed_if_still_reading(text):
    """Types text, unless the shell has ended, as it should have by now."""
    def action(session):
        if session.process.poll() is None:
            session.send(text)
    return Meanwhile(action)


# A terminal's end of input is one read of nothing, and the next read waits
# for more: the end met while dropping a long word's rest ends the run.
ROWS.append(
    on_terminal("Ctrl+D twice in a long word: the rest up to it is dropped, and the run ends",
                send("mkdir\n"), send("a" * 1005 + "\x04"), send("\x04"),
                typed_if_still_reading(b"dir\n"), typed_if_still_reading(b"exit\n"),
                output="mkdir\n" + MKDIR + "a" * 1005 + error_line(206) + FAREWELL,
                builds=("native",)))

# A Windows console hands the program its input in the console's code page,
# the OEM one (437) by default, and the narrow calls read the name in the
# ANSI one (1252): a typed \xe9 arrives as 0x82, which 1252 reads as U+201A.
# With the console set to the ANSI code page the name round-trips. The
# names are checked as the bytes Wine stores, in UTF-8.
TYPED_CAFE = "mkdir\n" + MKDIR + "caf\xc3\xa9\nexit\n" + FAREWELL + SUCCESS
ROWS += [
    on_terminal("an accented name typed at a console in its own code page",
                send("mkdir\n"), send("caf\xc3\xa9\n"), send("exit\n"), output=TYPED_CAFE,
                tree=["d caf\xe2\x80\x9a"], builds=("win32",)),
    on_terminal("an accented name typed at a console set to the ANSI code page",
                send("mkdir\n"), send("caf\xc3\xa9\n"), send("exit\n"), output=TYPED_CAFE,
                tree=["d caf\xc3\xa9"], code_page=1252, builds=("win32",)),
]


def hang_up(session):
    """Closes the terminal under the shell. The shell does not have it for
    its controlling terminal, so no SIGHUP comes: as where SIGHUP is
    ignored. The kernel wakes the shell's read before it has finished
    hanging the terminal up, and a shell that runs at once may still write
    its farewell there; so the shell is stopped until the close is over,
    as a terminal closed while the shell is busy elsewhere leaves it."""
    shell = session.shell_pid()
    os.kill(shell, signal.SIGSTOP)
    while not status_text(shell, "State").startswith("T"):
        time.sleep(0.001)
    os.close(session.input_write)
    session.input_write = session.output_read = None
    os.kill(shell, signal.SIGCONT)


def paused_listing(session):
    """Ctrl+S, then dir: the terminal holds the output, so the shell waits
    to write its listing, and nothing shows; then Ctrl+Q. The echo is off:
    once the output goes on, the kernel may write its held echo before or
    after the shell's held line."""
    attributes = termios.tcgetattr(session.input_write)
    attributes[3] &= ~termios.ECHO
    termios.tcsetattr(session.input_write, termios.TCSANOW, attributes)
    session.send(b"\x13dir\n")
    deadline = time.monotonic() + 30
    while not any(call == WRITE_CALL_X86_64 for _, call, _ in blocked_calls(session.process.pid)):
        if time.monotonic() > deadline:
            raise AssertionError("the shell never waited to write after Ctrl+S")
        time.sleep(0.001)
    session.drain()
    if session.output:
        raise AssertionError("shown while Ctrl+S held the output: %r" % session.output)
    os.write(session.input_write, b"\x11")


ROWS += [
    # The reads find the terminal gone, the end of input; the farewell
    # text cannot be written. (Wine's console ends with status 1.)
    on_terminal("the terminal closed under the shell, with no SIGHUP: status 0",
                send("mkdir\n"), send("a\n"), Meanwhile(hang_up), output=None, status=0,
                tree=["d a"], builds=("native",)),
    on_terminal("Ctrl+S holds the output until Ctrl+Q",
                Meanwhile(paused_listing), send("exit\n"),
                output=DOTS + FAREWELL, builds=("native",)),
    # Wine's console takes Ctrl+S and Ctrl+Q for bytes of the line.
    on_terminal("Ctrl+S and Ctrl+Q on Wine's console: bytes of the line, which is no command",
                send("\x13dir\n"), send("\x11exit\n"), send("exit\n"),
                output="^Sdir\n^Qexit\nexit\n" + FAREWELL, builds=("win32",)),
]
