"""The session a row's launch asks for: on pipes, on a pseudo-terminal, or,
for the Windows build on a terminal, on Wine's console."""

from session import PipeSession, TerminalSession


def start_session(target, launch, directory, scratch=None):
    """A running shell, started as launch says, in directory (and launch's
    cwd within it); scratch is the folder it may write, directory when not
    given."""
    if launch.terminal and target.build == "win32":
        from console_session import ConsoleSession  # the one user of pyte
        kind = ConsoleSession
    else:
        kind = TerminalSession if launch.terminal else PipeSession
    return kind(target, launch, directory, scratch or directory)
