"""How a row's shell is started: the command line, its environment and
its sandbox, from the build under test and the row's launch settings. What
differs between the builds in starting a shell is decided here; how a
running shell is watched is session.py's.
"""

import os
import shlex
import threading

from sandbox import sandboxed


def shell_wrapper(launch, command):
    """command, started as launch asks: with a standard descriptor closed,
    a file-size or descriptor limit, a umask, injected system-call faults, or
    as an unprivileged user."""
    # strace goes inside the wrapper: its counts (when=1) are then the
    # shell's own calls, never the wrapper's. It needs two descriptors free
    # of any limit to start, and hands the shell none of its own.
    if launch.inject:
        injected = [option for fault in launch.inject for option in ("-e", "inject=" + fault)]
        command = ["strace", "-f", "-qq", "-o", "/dev/null"] + injected + ["--"] + command
    # The descriptors are closed first, by an exec of their own: an exec
    # that runs a command with redirections has the shell save each
    # descriptor on one above 9, which a limit below that refuses.
    redirections = ("<&- " if launch.stdin == "closed" else "") + \
        (">&- " if launch.stdout == "closed" else "") + \
        ("2>&-" if launch.stderr_closed else "")
    script = ["exec " + redirections] if redirections else []
    if launch.file_size_limit:
        script.append("ulimit -f %d" % launch.file_size_limit)
    if launch.descriptor_limit is not None:
        script.append("ulimit -n %d" % launch.descriptor_limit)
    if launch.umask is not None:
        script.append("umask %03o" % launch.umask)
    if script:
        script.append('exec "$0" "$@"')
        command = ["/bin/sh", "-c", "; ".join(script)] + command
    if launch.driver:
        command = ["/bin/sh", "-c", launch.driver]
    if launch.unprivileged and os.geteuid() == 0:
        command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                   "--"] + command
    return command


def make_aside_then_move_in(path, make):
    """Makes path by make(aside), aside first and then moved in whole: rows
    starting side by side each make it, and none may see another's copy
    half made."""
    aside = "%s.%d.%d" % (path, os.getpid(), threading.get_ident())
    make(aside)
    os.replace(aside, path)


def write_program(text):
    def make(aside):
        with open(aside, "w") as handle:
            handle.write(text)
        os.chmod(aside, 0o755)
    return make


def driver_folder(target, scratch):
    """A folder for a driver's PATH: "tarnwick" there starts the build under
    test, and the programs the documents give are there by their names;
    for the Windows build, "tarnwick.exe" too, for Wine's cmd, which finds
    it on WINEPATH, and the Windows programs the documents give."""
    from documents_rows import document_programs, windows_programs
    folder = os.path.join(scratch, "bin-" + target.build)
    os.makedirs(folder, exist_ok=True)
    programs = dict(document_programs())
    programs["tarnwick"] = "#!/bin/sh\nexec %s \"$@\"\n" % shlex.join(target.command)
    for name, text in programs.items():
        make_aside_then_move_in(os.path.join(folder, name), write_program(text))
    if target.build == "win32":
        make_aside_then_move_in(os.path.join(folder, "tarnwick.exe"),
                     lambda aside: os.symlink(target.command[-1], aside))
        for name, make in windows_programs().items():
            make_aside_then_move_in(os.path.join(folder, name), make)
    return folder


def launch_command(target, launch, directory, scratch):
    """The command that starts the shell as launch says, in its sandbox,
    and the environment to start it with: (command, env). The shell works
    in directory (with launch's cwd within it) and may write scratch."""
    env = dict(target.env)
    if launch.fake:
        env["TARNWICK_FAKE"] = launch.fake
    if launch.driver:
        folder = driver_folder(target, scratch)
        env["PATH"] = folder + ":" + env["PATH"]
        env["WINEPATH"] = "Z:" + folder.replace("/", "\\")
    command = list(target.command) + list(launch.args)
    if launch.code_page and target.build == "win32":
        program = "Z:" + command[1].replace("/", "\\")
        command = ["wine", "cmd", "/c", "chcp %d >nul && %s" % (launch.code_page, program)]
    writable = [scratch]
    if target.build == "win32":
        writable.append(target.env["WINEPREFIX"])
    # A read-only row's own directory is read-only within its scratch.
    command = sandboxed(shell_wrapper(launch, command), os.path.join(directory, launch.cwd),
                        writable, read_only=[directory] if launch.read_only else [],
                        own_processes=target.build != "win32", made_root=launch.made_root)
    return command, env
