"""Where a shell under test may write, and how long it may live.

A row's shell runs under bubblewrap with the whole file system mounted
read-only but for its scratch folder (and, for the Windows build, Wine's
prefix, which holds the Wine server's socket folder and the rows' scratch
folders; wine_prefix.sh keeps the server itself in the same bounds), and
with a /dev of its own (bubblewrap's: null, zero, full, the terminals and a
private shm), since the machine's /dev and /dev/shm are writable. So a
broken build cannot make or remove anything on the machine that runs the
tests, not even as root: it meets a read-only file system instead.

The sandbox dies with the thread that started it. A native shell also gets
a process namespace of its own, whose processes all end when bubblewrap
does: nothing it starts, strace's tracee included, outlives its row. Wine's
processes keep the machine's process numbers, which the Wine server works
with; there the program is bubblewrap's own child, and ends with it. A
runner killed while it starts a sandbox may leave that one sandbox behind:
bubblewrap asks for its parent-death signal only after each of its steps
(the sandbox's first process only once the command has started, which on
a loaded machine may be a while), and a parent gone before that sends
none. So every shell is also killed after LIFETIME seconds, far longer
than any test runs one.
"""

import argparse
import os
import signal
import sys

LIFETIME = 600


def end_at_interrupt():
    """Ctrl+C ends the runner at once, as SIGTERM does, and so every sandbox
    it started; Python would otherwise wait for its threads' rows to end."""
    signal.signal(signal.SIGINT, signal.SIG_DFL)


def writing_only(writable, read_only=(), own_processes=False):
    """bubblewrap, with only the folders in writable writable, and those in
    read_only read-only again within them; with own_processes, in a process
    namespace of its own. Every sandbox of the tests is this one."""
    options = ["bwrap", "--ro-bind", "/", "/", "--dev", "/dev"]
    # A build that writes files of its own, as a coverage build writes its
    # counts, names the folder for them here.
    extra = os.environ.get("TARNWICK_SANDBOX_WRITABLE", "")
    for folder in list(writable) + [folder for folder in extra.split(":") if folder]:
        options += ["--bind", folder, folder]
    for folder in read_only:
        options += ["--ro-bind", folder, folder]
    if own_processes:
        options += ["--unshare-pid", "--proc", "/proc"]
    return options


# A root of the sandbox's own making: the machine's file system, read-only,
# under /host, the links a program needs to run (its loader and libraries
# are in /usr), and a dot entry the root holds of its own.
MADE_ROOT = ["--ro-bind", "/", "/host", "--symlink", "host/usr", "/usr",
             "--symlink", "usr/bin", "/bin", "--symlink", "usr/lib", "/lib",
             "--symlink", "usr/lib64", "/lib64", "--dir", "/.made-by-the-sandbox"]
# What a listing of that root shows (proc is the sandbox's own /proc).
MADE_ROOT_DIRECTORIES = [".made-by-the-sandbox", "bin", "host", "lib", "lib64", "proc", "usr"]


def sandboxed(command, cwd, writable, read_only=(), own_processes=True, made_root=False):
    """command, a shell under test, in the sandbox: it ends with the thread
    that started it, and after LIFETIME seconds at the latest. With
    made_root, it starts at the root MADE_ROOT makes (its program by its
    path under /host), and nothing is writable."""
    if made_root:
        return ["bwrap"] + MADE_ROOT + ["--unshare-pid", "--proc", "/proc", "--die-with-parent",
                                        "--chdir", "/", "--", "timeout", "--signal=KILL",
                                        str(LIFETIME), "/host" + os.path.realpath(command[0])
                                        ] + command[1:]
    return writing_only(writable, read_only, own_processes) + [
        "--die-with-parent", "--chdir", cwd, "--",
        "timeout", "--signal=KILL", str(LIFETIME)] + command


def main():
    """The same sandbox for the shell scripts of the tests:
    sandbox.py --writable DIR [--own-processes] [--die-with-parent]
               --chdir DIR -- COMMAND..."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--writable", action="append", default=[])
    parser.add_argument("--own-processes", action="store_true")
    parser.add_argument("--die-with-parent", action="store_true")
    parser.add_argument("--chdir", required=True)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    arguments = parser.parse_args()
    command = arguments.command[1:] if arguments.command[:1] == ["--"] else arguments.command
    options = writing_only(arguments.writable, own_processes=arguments.own_processes)
    if arguments.die_with_parent:
        options.append("--die-with-parent")
    options += ["--chdir", arguments.chdir, "--"] + command
    os.execvp(options[0], options)


if __name__ == "__main__":
    sys.exit(main())
