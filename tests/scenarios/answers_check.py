"""Drives the shell through answers.py (docs/DRIVING.md's), 200 commands in
a row, and checks each whole answer: a directory made (its "success." given
to its mkdir), made again (183), listed, and removed, fifty times over.

    answers_check.py COMMAND...

says on standard error "200 answers as expected" and the shell's status,
and ends with 0; or says which answer was wrong, and ends with 1. answers.py is found on PATH, where a
reader would keep it beside the program.
"""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(shutil.which("answers.py")))
from answers import Shell  # noqa: E402


def lines(text):
    """A listing's lines in any order: the file system's order is its own."""
    return sorted(text.replace(b"\r\n", b"\n").split(b"\n"))


def main():
    number = 0
    with Shell(sys.argv[1:]) as shell:
        for round_ in range(50):
            name = b"d%02d" % round_
            expected = [(("mkdir", name), b"Enter path/name of new directory: success.\n"),
                        (("mkdir", name), b"Enter path/name of new directory: Error code = 183\n"),
                        (("dir",), b"Directory :.\nDirectory :..\nDirectory :" + name + b"\n"),
                        (("rddir", name), b"Enter name of directory of remove: success.\n")]
            for command, answer in expected:
                number += 1
                got = shell.command(*command)
                if lines(got) != lines(answer):
                    print("answer %d: expected %r, got %r" % (number, answer, got),
                          file=sys.stderr)
                    return 1
    print("%d answers as expected; exit code %d" % (number, shell.status), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
