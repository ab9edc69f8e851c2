"""Runs the shell as a user does and checks what it leaves behind.

A scenario is a row: a fixture to lay out, a list of steps (pieces of input
to send, and screens the output must show when the shell next waits), and
the expected output bytes, exit status and directory tree at the end.

Every piece is sent only once the shell is blocked reading its standard
input, seen through /proc: so each raw read takes exactly the piece the row
means it to take, however loaded the machine is, and a "shows" step sees
just what the shell wrote before it started to wait.
"""

import dataclasses
import fcntl
import os
import pty
import re
import shutil
import subprocess
import tempfile
import termios
import time

WAIT_LIMIT = 30.0  # seconds for any one wait; only a hung shell reaches it

# The read system calls a blocked shell may be in: x86_64 read, pread64 and
# readv for the native build; i386 read, readv and pread64 under Wine.
READ_CALLS = {"native": {0, 17, 19}, "fake": {0, 17, 19}, "win32": {3, 145, 180}}
# The native build also waits for a non-blocking input in poll or ppoll.
POLL_CALLS = {"native": {7, 271}, "fake": set(), "win32": set()}


@dataclasses.dataclass
class Send:
    data: bytes


@dataclasses.dataclass
class Shows:
    text: bytes


@dataclasses.dataclass
class Do:
    action: object  # called with the session, once the shell waits


def do(action):
    """A step that changes the world while the shell waits for input."""
    return Do(action)


def send(data):
    return Send(data.encode("latin-1") if isinstance(data, str) else data)


def shows(text):
    return Shows(text.encode("latin-1") if isinstance(text, str) else text)


@dataclasses.dataclass
class Row:
    name: str
    steps: list
    output: bytes
    status: int = 1
    fixture: list = dataclasses.field(default_factory=list)
    tree: list = None  # None: the fixture, unchanged
    tree_win32: list = None  # when the Windows build leaves another tree
    builds: tuple = ("native", "win32")
    terminal: bool = False  # native only: stdin and stdout on a pseudo-terminal
    stdin: str = "pipe"  # or "closed", "nonblocking", "directory"
    stdout: str = "pipe"  # or "closed", "full"
    args: tuple = ()
    cwd: str = ""  # the shell's current directory, within the row's
    # Run as an unprivileged user, so that permissions apply even when the
    # tests run as root.
    unprivileged: bool = False
    fake: str = ""  # script for the fake platform
    stderr: bytes = None  # checked when given
    output_win32: bytes = None  # when the Windows build differs
    status_win32: int = None
    close_input: bool = True  # end the input after the last step
    # "any": a listing's lines may come in any order, as file systems differ;
    # "exact": they must come as written.
    listing_order: str = "any"


def row(name, *steps, output, **options):
    if isinstance(output, str):  # None: not checked
        output = output.encode("latin-1")
    for key in ("output_win32", "stderr"):
        if isinstance(options.get(key), str):
            options[key] = options[key].encode("latin-1")
    return Row(name=name, steps=list(steps), output=output, **options)


@dataclasses.dataclass
class Target:
    build: str  # native, win32 or fake
    command: list
    env: dict


def for_build(row_, build, text):
    """What the build writes for text: the Windows build ends its lines with
    CR LF, the native build with LF; a terminal shows CR LF for either."""
    if build == "win32" and not row_.terminal:
        return text.replace(b"\n", b"\r\n")
    return text


# ---- the fixture and the tree left behind ----------------------------------

def as_bytes(directory, name):
    """Fixture names are latin-1 strings standing for raw bytes."""
    return os.path.join(os.fsencode(directory), name.encode("latin-1"))


def lay_out(directory, fixture):
    for entry in fixture:
        kind, _, rest = entry.partition(" ")
        if kind == "d":
            os.makedirs(as_bytes(directory, rest), exist_ok=True)
        elif kind == "f":
            name, _, size = rest.rpartition(" ")
            with open(as_bytes(directory, name), "wb") as handle:
                handle.truncate(int(size))
        elif kind == "locked":
            lock(as_bytes(directory, rest))
        elif kind == "link":
            name, _, points_to = rest.partition(" -> ")
            os.symlink(points_to.encode("latin-1"), as_bytes(directory, name))
        elif kind == "unreadable":
            os.chmod(as_bytes(directory, rest), 0o311)
        else:
            raise ValueError("unknown fixture entry " + entry)


def lock(path):
    """Makes a directory's entries unchangeable, even for root (CI runs as
    root, which write permission alone does not stop)."""
    os.chmod(path, 0o555)
    if os.geteuid() == 0:
        subprocess.run(["chattr", "+i", path], check=True)


def unlock_all(directory, fixture=()):
    if os.geteuid() == 0:
        for root, dirs, _ in os.walk(directory):
            for name in dirs:
                subprocess.run(["chattr", "-i", os.path.join(root, name)],
                               stderr=subprocess.DEVNULL, check=False)
    for entry in fixture:
        kind, _, rest = entry.partition(" ")
        if kind in ("unreadable", "locked") and os.path.isdir(as_bytes(directory, rest)):
            os.chmod(as_bytes(directory, rest), 0o755)


def tree_of(directory):
    found = []
    top = os.fsencode(directory)
    for root, dirs, files in os.walk(top):
        for name in dirs + files:
            path = os.path.join(root, name)
            kind = "link" if os.path.islink(path) else "d" if name in dirs else "f"
            found.append(kind + " " + os.path.relpath(path, top).decode("latin-1"))
    return sorted(found)


def expected_tree(row_, build):
    if build == "win32" and row_.tree_win32 is not None:
        return sorted(row_.tree_win32)
    if row_.tree is not None:
        return sorted(row_.tree)
    entries = []
    for entry in row_.fixture:
        kind, _, rest = entry.partition(" ")
        if kind == "f":
            entries.append("f " + rest.rpartition(" ")[0])
        elif kind == "d":
            parts = rest.split("/")
            for depth in range(1, len(parts) + 1):
                entries.append("d " + "/".join(parts[:depth]))
        elif kind == "link":
            entries.append("link " + rest.partition(" -> ")[0])
    return sorted(set(entries))


# ---- watching the shell ----------------------------------------------------

def tasks_of(pid):
    """The threads of pid and of all its descendants, as (pid, tid)."""
    found, pending = [], [pid]
    while pending:
        current = pending.pop()
        try:
            tids = os.listdir("/proc/%d/task" % current)
        except OSError:
            continue
        for tid in tids:
            found.append((current, tid))
            try:
                with open("/proc/%d/task/%s/children" % (current, tid)) as handle:
                    pending.extend(int(child) for child in handle.read().split())
            except OSError:
                pass
    return found


def blocked_in(pid, calls):
    """Whether a thread of pid is blocked in one of the system calls."""
    for owner, tid in tasks_of(pid):
        try:
            with open("/proc/%d/task/%s/syscall" % (owner, tid)) as handle:
                fields = handle.read().split()
            if fields and fields[0].isdigit() and int(fields[0]) in calls:
                return True
        except OSError:
            continue
    return False


def blocked_reading(pid, input_link, read_calls, poll_calls=frozenset()):
    if poll_calls and blocked_in(pid, poll_calls):
        return True
    for owner, tid in tasks_of(pid):
        try:
            with open("/proc/%d/task/%s/syscall" % (owner, tid)) as handle:
                fields = handle.read().split()
            if not fields or not fields[0].isdigit() or int(fields[0]) not in read_calls:
                continue
            descriptor = int(fields[1], 16)
            if os.readlink("/proc/%d/fd/%d" % (owner, descriptor)) == input_link:
                return True
        except (OSError, ValueError, IndexError):
            continue
    return False


def sleeps_so_far(pid):
    """How often the process has blocked: it goes up by one each time the
    shell wakes for input and waits again."""
    try:
        with open("/proc/%d/status" % pid) as handle:
            for line in handle:
                if line.startswith("voluntary_ctxt_switches:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return -1


def pending_input(descriptor):
    buffer = fcntl.ioctl(descriptor, termios.FIONREAD, b"\0\0\0\0")
    return int.from_bytes(buffer, "little")


class Session:
    """One run of the shell on its pipes or its terminal."""

    def __init__(self, target, row_, directory):
        self.target = target
        self.row = row_
        self.output = b""
        env = dict(target.env)
        if row_.fake:
            env["TARNWICK_FAKE"] = row_.fake
        command = list(target.command) + list(row_.args)
        directory = os.path.join(directory, row_.cwd)
        redirections = []
        if row_.stdin == "closed":
            redirections.append("<&-")
        if row_.stdout == "closed":
            redirections.append(">&-")
        if redirections:
            command = ["/bin/sh", "-c", 'exec "$0" "$@" ' + " ".join(redirections)] + command
        if row_.unprivileged and os.geteuid() == 0:
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                       "--"] + command
        self.input_write = self.output_read = self.terminal_side = None
        self.sleeps_before_send = None
        self.input_read = None
        self.directory = directory
        if row_.terminal:
            master, slave = pty.openpty()
            self.process = subprocess.Popen(command, cwd=directory, env=env, stdin=slave,
                                            stdout=slave, stderr=subprocess.PIPE,
                                            process_group=0)
            self.input_write = self.output_read = master
            self.terminal_side = slave
            self.input_probe = slave
            self.input_link = os.readlink("/proc/self/fd/%d" % slave)
        else:
            input_read, self.input_write = os.pipe()
            if row_.stdin == "nonblocking":
                os.set_blocking(input_read, False)
            stdin = input_read
            if row_.stdin == "directory":
                stdin = os.open(directory, os.O_RDONLY | os.O_DIRECTORY)
            stdout = subprocess.PIPE
            if row_.stdout == "full":
                stdout = open("/dev/full", "wb")
            self.process = subprocess.Popen(command, cwd=directory, env=env, stdin=stdin,
                                            stdout=stdout, stderr=subprocess.PIPE,
                                            process_group=0)
            if stdin != input_read:
                os.close(stdin)
            # Kept, so that a row can change how the shell's input behaves.
            self.input_read = input_read
            if stdout is subprocess.PIPE:
                self.output_read = self.process.stdout.fileno()
            else:
                stdout.close()
            self.input_probe = self.input_write
            self.input_link = os.readlink("/proc/self/fd/%d" % self.input_write)
        if self.output_read is not None:
            os.set_blocking(self.output_read, False)
        self.read_calls = READ_CALLS[target.build]
        self.poll_calls = POLL_CALLS[target.build]

    def drain(self):
        if self.output_read is None:
            return
        while True:
            try:
                chunk = os.read(self.output_read, 65536)
            except BlockingIOError:
                return
            except OSError:  # a terminal whose other side has gone
                return
            if not chunk:
                return
            self.output += chunk

    def wait_until_reading(self):
        """Waits until the shell is blocked reading its input, with nothing
        of ours left unread, or has ended. False if it has ended."""
        deadline = time.monotonic() + WAIT_LIMIT
        pause = 0.0005
        while time.monotonic() < deadline:
            self.drain()
            if self.process.poll() is not None:
                return False
            if self.input_write is not None and pending_input(self.input_probe) == 0 \
                    and self.woken_since_sent() \
                    and blocked_reading(self.process.pid, self.input_link, self.read_calls,
                                    self.poll_calls):
                self.drain()
                return True
            time.sleep(pause)
            pause = min(pause * 2, 0.01)
        raise TimeoutError("the shell neither waited for input nor ended")

    def woken_since_sent(self):
        # A terminal hands typed bytes to the shell's side a moment after
        # they are written, so an unchanged wait there may be the old one.
        if self.sleeps_before_send is None:
            return True
        return sleeps_so_far(self.process.pid) > self.sleeps_before_send

    def send(self, data):
        if self.wait_until_reading():
            if self.row.terminal:
                self.sleeps_before_send = sleeps_so_far(self.process.pid)
            os.write(self.input_write, data)
            return True
        return False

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
        for descriptor in (self.input_write, self.terminal_side, self.input_read):
            if descriptor is not None:
                os.close(descriptor)
        if self.process.stdout is not None:
            self.process.stdout.close()
        return self.process.returncode, errors


LISTING_LINE = re.compile(rb"(Directory :.*|.*\t\(\d+\))\r?\n")


def sort_listings(output):
    """The output with each run of listing lines sorted: the order of a
    listing is the file system's, and ext4's differs from machine to machine."""
    lines, run, result = output.splitlines(True), [], []
    for line in lines + [None]:
        if line is not None and LISTING_LINE.fullmatch(line):
            run.append(line)
            continue
        result.extend(sorted(run))
        run = []
        if line is not None:
            result.append(line)
    return b"".join(result)


# ---- one row ---------------------------------------------------------------

def compare(label, expected, actual, problems):
    if expected != actual:
        problems.append("%s:\n      expected %r\n      actual   %r" % (label, expected, actual))


def run_row(target, row_, scratch):
    """Returns a list of problems; empty when the row passes."""
    directory = tempfile.mkdtemp(prefix="row-", dir=scratch)
    problems = []
    if row_.unprivileged:  # the unprivileged user must reach its directory
        os.chmod(scratch, 0o711)
        os.chmod(directory, 0o711)
    try:
        lay_out(directory, row_.fixture)
        session = Session(target, row_, directory)
        try:
            for step in row_.steps:
                if isinstance(step, Send):
                    if not session.send(step.data):
                        problems.append("the shell ended before it was sent %r" % step.data)
                        break
                elif isinstance(step, Do):
                    session.wait_until_reading()
                    step.action(session)
                else:
                    session.wait_until_reading()
                    compare("screen while waiting", for_build(row_, target.build, step.text),
                            session.output, problems)
            if row_.close_input and session.input_write is not None:
                session.wait_until_reading()
                session.end_input()
            status, errors = session.finish()
        except TimeoutError as error:
            session.process.kill()
            session.process.wait()
            return problems + [str(error)]
        expected_output = row_.output
        if expected_output is None:
            pass
        elif target.build == "win32" and row_.output_win32 is not None:
            expected_output = row_.output_win32
        else:
            expected_output = for_build(row_, target.build, expected_output)
        if expected_output is None:
            pass  # the row checks the status and the tree only
        elif row_.listing_order == "any":
            compare("output (listing lines in any order)", sort_listings(expected_output),
                    sort_listings(session.output), problems)
        else:
            compare("output", expected_output, session.output, problems)
        expected_status = row_.status
        if target.build == "win32" and row_.status_win32 is not None:
            expected_status = row_.status_win32
        compare("exit status", expected_status, status, problems)
        if row_.stderr is not None:
            compare("standard error", row_.stderr, errors, problems)
        unlock_all(directory, row_.fixture)
        compare("tree", expected_tree(row_, target.build), tree_of(directory), problems)
    finally:
        unlock_all(directory, row_.fixture)
        shutil.rmtree(directory, ignore_errors=True)
    return problems
