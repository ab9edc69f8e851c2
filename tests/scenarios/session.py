"""One run of the shell on its pipes or its terminal, and how to tell that
it waits for input.

Every piece is sent only once the shell is blocked reading its standard
input, seen through /proc: so each raw read takes exactly the piece the row
means it to take, however loaded the machine is, and a "shows" step sees
just what the shell wrote before it started to wait.
"""

import fcntl
import os
import pty
import struct
import subprocess
import termios
import time

from proc import (READ_CALLS_I386, READ_CALLS_X86_64, blocked_calls, descriptor_link,
                  program_pid, status_field, switches)
from sandbox import sandboxed

WAIT_LIMIT = 30.0  # seconds for any one wait; only a hung shell reaches it
SCREEN = (24, 80)  # rows and columns of a row's terminal

READ_CALLS = {"native": READ_CALLS_X86_64, "fake": READ_CALLS_X86_64, "win32": READ_CALLS_I386}
# The native build also waits for a non-blocking input in poll or ppoll.
POLL_CALLS = {"native": {7, 271}, "fake": set(), "win32": set()}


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


def console_host(input_link):
    """Wine's console host for a program started on a terminal: the process,
    not a child of the program, whose thread reads the terminal."""
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % name, "rb") as handle:
                if b"conhost.exe" not in handle.read():
                    continue
            descriptors = os.listdir("/proc/%s/fd" % name)
        except OSError:
            continue
        if any(descriptor_link(int(name), int(d)) == input_link for d in descriptors):
            return int(name)
    return None


def screen_of(text):
    """What a terminal shows after text: its lines, without trailing blanks."""
    import pyte  # only the Windows build's terminal rows need it
    screen = pyte.Screen(SCREEN[1], SCREEN[0])
    stream = pyte.ByteStream(screen)
    stream.feed(text)
    return "\n".join(line.rstrip() for line in screen.display).rstrip("\n")


def shell_wrapper(row_, command):
    """command, started as the row asks: with a standard descriptor closed,
    a file-size or descriptor limit, a umask, injected system-call faults, or
    as an unprivileged user."""
    script = []
    if row_.file_size_limit:
        script.append("ulimit -f %d" % row_.file_size_limit)
    if row_.descriptor_limit:
        script.append("ulimit -n %d" % row_.descriptor_limit)
    if row_.umask is not None:
        script.append("umask %03o" % row_.umask)
    redirections = ("<&- " if row_.stdin == "closed" else "") + \
        (">&-" if row_.stdout == "closed" else "")
    if script or redirections:
        script.append('exec "$0" "$@" ' + redirections)
        command = ["/bin/sh", "-c", "; ".join(script)] + command
    if row_.inject:
        injected = [option for fault in row_.inject for option in ("-e", "inject=" + fault)]
        command = ["strace", "-f", "-qq", "-o", "/dev/null"] + injected + ["--"] + command
    if row_.unprivileged and os.geteuid() == 0:
        command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                   "--"] + command
    return command


class Session:
    """One run of the shell on its pipes or its terminal."""

    def __init__(self, target, row_, directory, scratch=None):
        self.target = target
        self.row = row_
        self.output = b""
        self.directory = os.path.join(directory, row_.cwd)
        self.input_write = self.output_read = None
        self.kept = []  # our ends of the shell's descriptors, closed at the end
        self.sleeps_before_send = None
        self.read_calls = READ_CALLS[target.build]
        self.poll_calls = POLL_CALLS[target.build]
        self.on_console = row_.terminal and target.build == "win32"
        env = dict(target.env)
        if row_.fake:
            env["TARNWICK_FAKE"] = row_.fake
        command = list(target.command) + list(row_.args)
        if row_.code_page and target.build == "win32":
            program = "Z:" + command[1].replace("/", "\\")
            command = ["wine", "cmd", "/c", "chcp %d >nul && %s" % (row_.code_page, program)]
        command = self._sandboxed(shell_wrapper(row_, command), directory,
                                  scratch or directory)
        if row_.terminal:
            self._start_on_terminal(command, env)
        else:
            self._start_on_pipes(command, env, directory, scratch or directory)
        if self.output_read is not None:
            os.set_blocking(self.output_read, False)

    def _sandboxed(self, command, directory, scratch):
        """Only the scratch folder can be written, and for Wine its prefix;
        a read-only row's own directory cannot."""
        writable = [scratch]
        if self.target.build == "win32":
            writable.append(self.target.env["WINEPREFIX"])
        return sandboxed(command, self.directory, writable,
                         read_only=[directory] if self.row.read_only else [],
                         own_processes=self.target.build != "win32")

    def _start(self, command, env, stdin, stdout):
        self.process = subprocess.Popen(command, cwd=self.directory, env=env, stdin=stdin,
                                        stdout=stdout, stderr=subprocess.PIPE,
                                        process_group=0)

    def _start_on_terminal(self, command, env):
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", *SCREEN, 0, 0))
        env["TERM"] = "xterm"
        self._start(command, env, slave, slave)
        self.input_write = self.output_read = master
        self.terminal_side = slave
        self.input_probe = slave
        self.input_link = descriptor_link(os.getpid(), slave)
        self.console_host = None

    def _start_on_pipes(self, command, env, directory, scratch):
        input_read, self.input_write = os.pipe()
        self.input_read = input_read  # kept, so that a row can change its flags
        if self.row.stdin == "nonblocking":
            os.set_blocking(input_read, False)
        stdin = input_read
        if self.row.stdin == "directory":
            stdin = os.open(self.directory, os.O_RDONLY | os.O_DIRECTORY)
        if self.row.stdout == "full":
            stdout = os.open("/dev/full", os.O_WRONLY)
        elif self.row.stdout == "file":  # beside the row's directory, not in its tree
            stdout = os.open(os.path.join(scratch, "output-of-" + os.path.basename(directory)),
                             os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        else:
            self.output_read, stdout = os.pipe()
            self.output_write = stdout  # kept, so that a row can change its flags
        self._start(command, env, stdin, stdout)
        if stdin != input_read:
            os.close(stdin)
        if self.output_read is None:
            os.close(stdout)
        else:
            self.kept.append(self.output_write)
        self.kept.append(input_read)
        self.input_probe = self.input_write
        self.input_link = descriptor_link(os.getpid(), self.input_write)

    def drain(self):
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

    def close_output(self):
        """Goes away as the reader of the shell's output."""
        os.close(self.output_read)
        self.output_read = None
        if self.output_write in self.kept:
            self.kept.remove(self.output_write)
            os.close(self.output_write)

    def _waiting(self):
        if self.input_write is None or pending_input(self.input_probe) != 0:
            return False
        if self.on_console:
            return self._console_waiting()
        return self._woken_since_sent() and blocked_reading(
            self.process.pid, self.input_link, self.read_calls, self.poll_calls,
            poller=self._shell_pid())

    def _console_waiting(self):
        """Under Wine a terminal is read by the console host; the program
        waits for a line from it. Waiting looks like: the host blocked
        reading the terminal, and neither it nor the program woken, nor any
        output written, for a while."""
        # The host owns the terminal once it has put it in raw mode. A key
        # typed before that meets the terminal's own line editing: the kernel
        # echoes it and turns Enter's CR into LF, which the console then
        # takes for Ctrl+J, and the line never ends.
        if self.terminal_side is None or \
                termios.tcgetattr(self.terminal_side)[3] & termios.ICANON:
            return False
        if self.console_host is None:
            self.console_host = console_host(self.input_link)
        if self.console_host is None or not blocked_reading(
                self.console_host, self.input_link, self.read_calls):
            return False
        if not blocked_in(self.process.pid, self.read_calls):
            return False

        def activity():
            return len(self.output), switches(self.process.pid), switches(self.console_host)
        before = activity()
        time.sleep(0.1)
        self.drain()
        return activity() == before

    def console_state(self):
        """What a failing console row saw, to tell a slow screen from lost
        input: the raw bytes, the terminal's mode, and where the console host
        and the program are blocked."""
        local_flags = termios.tcgetattr(self.terminal_side)[3] if self.terminal_side else None
        return ["raw output %r" % self.output,
                "terminal in line mode: %s" % (
                    None if local_flags is None else bool(local_flags & termios.ICANON)),
                "console host %s blocked in %r" % (
                    self.console_host, self.console_host and blocked_calls(self.console_host)),
                "program blocked in %r" % blocked_calls(self.process.pid)]

    def _woken_since_sent(self):
        # A terminal hands typed bytes to the shell's side a moment after
        # they are written, so an unchanged wait there may be the old one.
        if self.sleeps_before_send is None:
            return True
        return self._shell_switches() > self.sleeps_before_send

    def _shell_pid(self):
        """The shell's own process, within the sandbox."""
        return program_pid(self.process.pid, self.target.command[0])

    def _shell_switches(self):
        """How often the shell itself (not the sandbox around it) has slept."""
        return status_field(self._shell_pid(), "voluntary_ctxt_switches")

    def wait_until_reading(self, limit=WAIT_LIMIT):
        """Waits until the shell is blocked reading its input, with nothing
        of ours left unread, or has ended. False if it has ended."""
        deadline = time.monotonic() + limit
        pause = 0.0005
        while time.monotonic() < deadline:
            self.drain()
            if self.process.poll() is not None:
                return False
            if self._waiting():
                self.drain()
                return True
            time.sleep(pause)
            pause = min(pause * 2, 0.01)
        raise TimeoutError("the shell neither waited for input nor ended")

    def wait_for_screen(self, text, limit=10.0):
        """Waits, up to limit seconds, until the screen shows text."""
        deadline = time.monotonic() + limit
        while screen_of(self.output) != screen_of(text) and time.monotonic() < deadline:
            time.sleep(0.05)
            self.drain()

    def send(self, data, limit=WAIT_LIMIT):
        if not self.wait_until_reading(limit):
            return False
        if self.row.terminal:
            # Enter sends CR; the native terminal turns it into LF, the
            # Windows console into CR LF.
            data = data.replace(b"\n", b"\r")
            self.sleeps_before_send = self._shell_switches()
        os.write(self.input_write, data)
        return True

    def end_input(self):
        if self.row.terminal:
            os.close(self.terminal_side)
            self.terminal_side = None
            # Ctrl+D at the start of a line: the terminal's end of input.
            os.write(self.input_write, b"\x04")
        else:
            os.close(self.input_write)
            self.input_write = None

    def finish(self):
        deadline = time.monotonic() + WAIT_LIMIT
        while self.process.poll() is None:
            self.drain()
            if time.monotonic() > deadline:
                self.process.kill()
                self.process.wait()
                raise TimeoutError("the shell did not end")
            time.sleep(0.002)
        self.drain()
        errors = self.process.stderr.read()
        self.process.stderr.close()
        return self.process.returncode, errors

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for descriptor in self.kept + [self.input_write, getattr(self, "terminal_side", None)]:
            if descriptor is not None:
                try:
                    os.close(descriptor)
                except OSError:
                    pass
        if self.output_read is not None and self.row.stdout == "pipe" and not self.row.terminal:
            os.close(self.output_read)
