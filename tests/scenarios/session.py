"""One run of the shell, and how to tell that it waits for input: on pipes
(PipeSession), on a pseudo-terminal (TerminalSession), or, for the Windows
build on a terminal, on Wine's console (console_session.py); a row gets
the one its launch asks for from start_session.py.

Every piece is sent only once the shell is blocked reading its standard
input, seen through /proc: so each raw read takes exactly the piece the row
means it to take, however loaded the machine is, and a "shows" step sees
just what the shell wrote before it started to wait.

    with start_session(target, launch, directory, scratch) as session:
        session.send(b"exit\\n")
        status, errors = session.finish()
"""

import fcntl
import os
import pty
import re
import struct
import subprocess
import termios
import time

from proc import (POLL_CALLS_X86_64, READ_CALLS_I386, READ_CALLS_X86_64, blocked_calls,
                  descriptor_link, program_pid, status_field)
from launch import launch_command
from rows import mismatch

WAIT_LIMIT = 30.0  # seconds for any one wait; only a hung shell reaches it
# Far beyond what any run writes (the long session writes 6.1 MB): only
# a shell that writes on and on reaches it, and is stopped there rather
# than fill this machine's memory.
OUTPUT_LIMIT = 16 << 20
SCREEN = (24, 80)  # rows and columns of a row's terminal

READ_CALLS = {"native": READ_CALLS_X86_64, "fake": READ_CALLS_X86_64, "win32": READ_CALLS_I386}
# The native build also waits for a non-blocking input in poll or ppoll.
POLL_CALLS = {"native": POLL_CALLS_X86_64, "fake": frozenset(), "win32": frozenset()}

LISTING_LINE = re.compile(rb"(Directory :.*|.*\t\(\d+\))\r?\n")


def sort_listings(output):
    """The output with each run of listing lines sorted: the order of a
    listing is the file system's, and ext4's differs from machine to machine.
    Lines end where the shell ends them, at LF or CR LF: a lone CR is a
    byte of a name."""
    lines, run, result = re.findall(rb"[^\n]*\n|[^\n]+\Z", output), [], []
    for line in lines + [None]:
        if line is not None and LISTING_LINE.fullmatch(line):
            run.append(line)
            continue
        result.extend(sorted(run))
        run = []
        if line is not None:
            result.append(line)
    return b"".join(result)


class RunawayOutput(Exception):
    """The shell would not stop writing."""


def blocked_in(pid, calls):
    """Whether a thread of pid or of its children is blocked in one of the
    system calls."""
    return any(call in calls for _, call, _ in blocked_calls(pid))


def blocked_reading(pid, input_link, read_calls, poll_calls=frozenset(), poller=None):
    """Whether a thread of pid or of its children is blocked reading the
    input, or the process poller waits in poll (for its input: the shell
    polls nothing else; the sandbox around it polls all the time)."""
    for owner, call, descriptor in blocked_calls(pid):
        if call in poll_calls and owner == poller:
            return True
        if call in read_calls and descriptor_link(owner, descriptor) == input_link:
            return True
    return False


def pending_input(descriptor):
    buffer = fcntl.ioctl(descriptor, termios.FIONREAD, b"\0\0\0\0")
    return int.from_bytes(buffer, "little")


class Session:
    """What every way of running has: collecting what the shell writes,
    waiting until it reads, and its end.

    Each kind of session provides:
      _start(command, env, directory, scratch): starts the shell on its
          standard descriptors and sets process (the Popen of its sandbox),
          input_write (our end of its input), output_read (our end of its
          output, or None when that goes elsewhere), input_probe (where
          FIONREAD tells what of our input is unread) and input_link (what
          /proc shows for the shell's input, to know its reads by);
      end_input(): the end of the shell's input;
      set_input_blocking(blocking): the shell's input (non-)blocking, as
          another program sharing it could make it;
    and may refine _waiting(), send(), compare(), shows() and explain().

    Rows may use: directory (where the shell works), input_write (to type
    what a step makes up as it goes), process and shell_pid(), poll_calls,
    set_input_blocking(), end_input(), and what a kind adds (PipeSession's
    set_output_blocking() and close_output())."""

    def __init__(self, target, launch, directory, scratch):
        self.target = target
        self.launch = launch
        self.output = b""
        self.directory = os.path.join(directory, launch.cwd)
        self.input_write = self.output_read = None
        self.our_ends = []  # our ends of the shell's descriptors, closed at the end
        self.read_calls = READ_CALLS[target.build]
        self.poll_calls = POLL_CALLS[target.build]
        command, env = launch_command(target, launch, directory, scratch)
        self._start(command, env, directory, scratch)
        if self.output_read is not None:
            os.set_blocking(self.output_read, False)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        """Whatever happened, the shell is gone and our descriptors closed."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for descriptor in set(self.our_ends + [self.input_write, self.output_read]):
            if descriptor is not None:
                try:
                    os.close(descriptor)
                except OSError:
                    pass
        self.our_ends = []
        self.input_write = self.output_read = None
        self.process.stderr.close()

    def _popen(self, command, env, stdin, stdout):
        self.process = subprocess.Popen(command, cwd=self.directory, env=env, stdin=stdin,
                                        stdout=stdout, stderr=subprocess.PIPE,
                                        process_group=0)

    def shell_pid(self):
        """The shell's own process, within the sandbox."""
        return program_pid(self.process.pid, self.target.command[0])

    def drain(self):
        """Takes what the shell has written so far. A shell that writes as
        fast as it is read never lets this end by itself, so it is cut off
        at the output limit."""
        while self.output_read is not None:
            try:
                chunk = os.read(self.output_read, 65536)
            except BlockingIOError:
                return
            except OSError:  # a terminal whose other side has gone
                return
            if not chunk:
                return
            self.output += chunk
            if len(self.output) > OUTPUT_LIMIT:
                self.process.kill()
                raise RunawayOutput("the shell wrote more than %d bytes, and went on"
                                    % OUTPUT_LIMIT)

    def _blocked_reading(self):
        return blocked_reading(self.process.pid, self.input_link, self.read_calls,
                               self.poll_calls, poller=self.shell_pid())

    def _waiting(self):
        return self.input_write is not None and pending_input(self.input_probe) == 0 and \
            self._blocked_reading()

    def wait_until_reading(self, limit=WAIT_LIMIT):
        """Waits until the shell is blocked reading its input, with nothing
        of ours left unread, or has ended. False if it has ended."""
        deadline = time.monotonic() + limit
        pause = 0.0005
        while time.monotonic() < deadline:
            self.drain()
            if self.process.poll() is not None:
                # It may have written its last text and ended since that
                # drain: now that it has ended, all of it is there to take.
                self.drain()
                return False
            if self._waiting():
                self.drain()
                return True
            time.sleep(pause)
            pause = min(pause * 2, 0.01)
        raise TimeoutError("the shell neither waited for input nor ended")

    def send(self, data, limit=WAIT_LIMIT):
        if not self.wait_until_reading(limit):
            return False
        os.write(self.input_write, data)
        return True

    def compare(self, label, expected, listing_order, problems):
        """Adds a problem when the output so far is not expected."""
        actual = self.output
        if listing_order == "any":
            label += " (listing lines in any order)"
            expected, actual = sort_listings(expected), sort_listings(actual)
        if expected != actual:
            problems.append(mismatch(label, expected, actual))

    def shows(self, label, expected, listing_order, problems):
        """What the shell has written by the time it waits again."""
        self.wait_until_reading()
        self.compare(label, expected, listing_order, problems)

    def explain(self):
        """What more to say of a row that failed; nothing, but on a console."""
        return []

    def finish(self):
        """Waits for the shell to end: its exit status and standard error."""
        deadline = time.monotonic() + WAIT_LIMIT
        while self.process.poll() is None:
            self.drain()
            if time.monotonic() > deadline:
                self.process.kill()
                self.process.wait()
                raise TimeoutError("the shell did not end")
            time.sleep(0.002)
        self.drain()
        return self.process.returncode, self.process.stderr.read()


class PipeSession(Session):
    """Standard input a pipe (or closed, or a directory), standard output a
    pipe (or closed, /dev/full, or a file)."""

    def _start(self, command, env, directory, scratch):
        input_read, self.input_write = os.pipe()
        self._input_read = input_read  # kept, so that a row can change its flags
        if self.launch.stdin == "nonblocking":
            os.set_blocking(input_read, False)
        stdin = input_read
        if self.launch.stdin == "directory":
            stdin = os.open(self.directory, os.O_RDONLY | os.O_DIRECTORY)
        if self.launch.stdout == "full":
            stdout = os.open("/dev/full", os.O_WRONLY)
        elif self.launch.stdout == "file":  # beside the row's directory, not in its tree
            stdout = os.open(os.path.join(scratch, "output-of-" + os.path.basename(directory)),
                             os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        else:
            self.output_read, stdout = os.pipe()
            self._output_write = stdout  # kept, so that a row can change its flags
        self._popen(command, env, stdin, stdout)
        if stdin != input_read:
            os.close(stdin)
        if self.output_read is None:
            os.close(stdout)
        else:
            self.our_ends.append(self._output_write)
        self.our_ends.append(input_read)
        self.input_probe = self.input_write
        self.input_link = descriptor_link(os.getpid(), self.input_write)

    def set_input_blocking(self, blocking):
        os.set_blocking(self._input_read, blocking)

    def set_output_blocking(self, blocking):
        os.set_blocking(self._output_write, blocking)

    def close_output(self):
        """Goes away as the reader of the shell's output."""
        os.close(self.output_read)
        self.output_read = None
        self.our_ends.remove(self._output_write)
        os.close(self._output_write)

    def end_input(self):
        os.close(self.input_write)
        self.input_write = None


class TerminalSession(Session):
    """Standard input and output one pseudo-terminal, which echoes what is
    typed and shows every line end as CR LF."""

    def _start(self, command, env, directory, scratch):
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", *SCREEN, 0, 0))
        env["TERM"] = "xterm"
        self._popen(command, env, slave, slave)
        self.input_write = self.output_read = master
        self._terminal_side = slave
        self.our_ends.append(slave)
        self.input_probe = slave
        self.input_link = descriptor_link(os.getpid(), slave)
        self.sleeps_before_send = None

    def _shell_switches(self):
        """How often the shell itself (not the sandbox around it) has slept."""
        return status_field(self.shell_pid(), "voluntary_ctxt_switches")

    def _waiting(self):
        # A terminal hands typed bytes to the shell's side a moment after
        # they are written, so an unchanged wait there may be the old one.
        woken = self.sleeps_before_send is None or \
            self._shell_switches() > self.sleeps_before_send
        return woken and super()._waiting()

    def send(self, data, limit=WAIT_LIMIT):
        if not self.wait_until_reading(limit):
            return False
        # Enter sends CR; the native terminal turns it into LF, the Windows
        # console into CR LF.
        self.sleeps_before_send = self._shell_switches()
        os.write(self.input_write, data.replace(b"\n", b"\r"))
        return True

    def set_input_blocking(self, blocking):
        os.set_blocking(self._terminal_side, blocking)

    def end_input(self):
        self.our_ends.remove(self._terminal_side)
        os.close(self._terminal_side)
        self._terminal_side = None
        # Ctrl+D at the start of a line: the terminal's end of input.
        os.write(self.input_write, b"\x04")
