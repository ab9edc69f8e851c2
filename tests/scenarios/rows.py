"""The rows of the scenario tables.

A scenario is a row: a fixture to lay out, a list of steps (pieces of input
to send, screens the output must show when the shell next waits, actions on
the world while it waits), and the expected output, exit status and
directory tree at the end. Rows are written once for every build: "\\n" in
an expected text is a line end as that build writes it, and a row gives
what the Windows build does differently, if anything, in `win32`.
"""

import dataclasses

from texts import FAREWELL, PROMPTS, SUCCESS, error_line


@dataclasses.dataclass
class SendInput:
    data: bytes


@dataclasses.dataclass
class ShownWhileWaiting:
    text: bytes


@dataclasses.dataclass
class Meanwhile:
    """Changes the world while the shell waits for input: the action is
    called with the session."""
    action: object


def as_bytes(text):
    """Texts in rows are latin-1 strings standing for raw bytes."""
    return text.encode("latin-1") if isinstance(text, str) else text


def send(data):
    return SendInput(as_bytes(data))


def shows(text):
    return ShownWhileWaiting(as_bytes(text))


@dataclasses.dataclass
class Launch:
    """How the shell is started: its standard descriptors, its limits and
    user, its place, and the faults it meets."""
    terminal: bool = False  # standard input and output on a pseudo-terminal
    stdin: str = "pipe"  # or "closed", "nonblocking", "directory"
    stdout: str = "pipe"  # or "closed", "full", "file"
    stderr_closed: bool = False  # standard error closed (a row's stderr is what it must write)
    args: tuple = ()
    cwd: str = ""  # the shell's current directory, within the row's
    # Run as an unprivileged user, so that permissions apply even when the
    # tests run as root.
    unprivileged: bool = False
    # Why only root can lay the row out (another user's directory, say):
    # the row is skipped with this reason when the runner is someone else.
    needs_root: str = ""
    read_only: bool = False  # the row's directory mounted read-only
    # The shell started at a root of the sandbox's own making, which holds
    # the folders a program needs (the machine's own under /host) and a
    # dot entry of its own, rather than at the machine's root.
    made_root: bool = False
    file_size_limit: int = 0  # ulimit -f, in 512-byte blocks
    descriptor_limit: int = None  # ulimit -n; None: the runner's
    umask: int = None  # the shell's umask; None: the runner's
    # The Windows console's code pages, set with chcp before the shell
    # starts (Windows build, on a terminal); 0 leaves the console's own.
    code_page: int = 0
    # System-call faults strace injects, each as its -e inject= takes it:
    # "mkdir:error=EIO", "read:error=EINTR:when=1".
    inject: tuple = ()
    fake: str = ""  # script for the fake platform
    # A command line that starts the shell itself, run by /bin/sh, with
    # "tarnwick" on PATH standing for the build under test and the
    # documents' programs beside it (drive.py): the row's input is the
    # command's standard input, given whole.
    driver: str = ""


@dataclasses.dataclass
class Row:
    name: str
    steps: list
    output: bytes  # None: not checked
    status: int = 1
    fixture: list = dataclasses.field(default_factory=list)
    tree: list = None  # None: the fixture, unchanged
    # What the Windows build gives instead: a dict of output, status, tree.
    win32: dict = None
    # Where the row runs: a row with a fake-platform script runs on the fake
    # build alone.
    builds: tuple = ("native", "win32")
    launch: Launch = dataclasses.field(default_factory=Launch)
    stderr: bytes = None  # checked when given
    # "any": a listing's lines may come in any order, as file systems differ;
    # "exact": they must come as written.
    listing_order: str = "any"
    # A check of the row's directory beyond its tree: called with the
    # directory's path, it returns a list of problems.
    check: object = None


LAUNCH_SETTINGS = {field.name for field in dataclasses.fields(Launch)}


def row(name, *steps, output, **options):
    """A row; the options that say how the shell is started go into its
    launch settings."""
    options["win32"] = {key: as_bytes(value) if key == "output" else value
                        for key, value in (options.get("win32") or {}).items()}
    if options.get("stderr") is not None:
        options["stderr"] = as_bytes(options["stderr"])
    if options.get("fake"):
        options["builds"] = ("fake",)
    launch = Launch(**{key: options.pop(key) for key in list(options) if key in LAUNCH_SETTINGS})
    return Row(name=name, steps=list(steps), output=as_bytes(output), launch=launch, **options)


def outcome_text(command, outcome):
    """All a command writes when its prompt is answered and the shell then
    ends: an error line at once, or "success." after the farewell text."""
    if outcome == "success":
        return PROMPTS[command] + FAREWELL + SUCCESS
    return PROMPTS[command] + error_line(outcome) + FAREWELL


@dataclasses.dataclass
class Answer:
    """One prompt answered, then exit: the tables of mkdir and rddir cases
    are lists of these, with the row's name made from them unless given."""
    command: str  # mkdir or rddir
    name: object  # typed at the prompt: a text, or a step that types it
    outcome: object  # "success", or the error number
    what: str = ""  # what the name is, for the row's name
    title: str = ""  # the row's whole name instead
    fixture: list = dataclasses.field(default_factory=list)
    tree: list = None  # None: the fixture, unchanged
    win32: tuple = None  # the Windows build's (outcome, tree), where it differs
    options: dict = dataclasses.field(default_factory=dict)  # more of row()'s


def answer_row(answer):
    said = "success" if answer.outcome == "success" else "Error code = %d" % answer.outcome
    title = answer.title or "%s %s: %s" % (answer.command, answer.what or answer.name, said)
    return answered(title, answer.command, answer.name, answer.outcome, win32=answer.win32,
                    fixture=answer.fixture, tree=answer.tree, **answer.options)


def answered(description, command, name, outcome, win32=None, **options):
    """command, its prompt answered with name (a text, or a step that types
    it), then exit. win32: the Windows build's (outcome, tree) where it
    differs; a tree of None is the fixture, unchanged."""
    answer = name if isinstance(name, Meanwhile) else send(name + "\n")
    if win32 is not None:
        options["win32"] = dict(output=outcome_text(command, win32[0]), tree=win32[1])
    return row(description, send(command + "\n"), answer, send("exit\n"),
               output=outcome_text(command, outcome), **options)


@dataclasses.dataclass
class Target:
    build: str  # native, win32 or fake
    command: list
    env: dict
    # Where the rows' scratch folders go: None for the system's temporary
    # folder; for Wine within its prefix, the one place besides the socket
    # folder that the sandboxed Wine server may write.
    scratch_parent: str = None


def line_ends(row_, build, text):
    """text as the build writes it: a terminal shows every line end as CR LF,
    the Windows build writes CR LF, the native build LF."""
    if text is None:
        return None
    if row_.launch.terminal or build == "win32":
        return text.replace(b"\n", b"\r\n")
    return text


def mismatch(label, expected_value, actual):
    """How every check of a row says what it found instead."""
    return "%s:\n      expected %r\n      actual   %r" % (label, expected_value, actual)


def expected(row_, build, field):
    """The row's expectation for output, status or tree on this build."""
    value = getattr(row_, field)
    if build == "win32" and field in row_.win32:
        value = row_.win32[field]
    return line_ends(row_, build, value) if field == "output" else value
