"""Every example session of the documents, run as a row on each build:
the ```session blocks of README.md and docs/DRIVING.md, the manual page's
examples and those of the Windows zip's README.txt.

An example is a transcript between a "# before:" and an "# after:" line,
which give the folder's entries before the session and after it (a
directory as "name/", a file as "name (N bytes)", or "nothing"). A line,
or the end of a prompt's line, that starts with "> " is typed; the rest is
what the shell writes, each line with its line end, but for the farewell
text, which has none. "[C x N]" in typed text stands for N bytes C. The
manual page types in bold and keeps its two marker lines in comments.

A "$ " line is the command that starts the shell. Other than the shell
alone, it is a driver, run by /bin/sh with the typed lines, whole, as its
standard input (as from a file), "tarnwick" on its PATH standing for the
build under test, and the programs the documents give whole beside it.
One that runs script(1) is run on the native build alone, and so is one
that runs a document's program that prints text of its own rather than
pass the shell's bytes on (its line ends are its own); one that runs
"wine" on the Windows build alone, with tarnwick.exe on WINEPATH, as
docs/DRIVING.md tells a user to put it there. A "C:\\> " line is a command typed
at a Windows prompt, run by Wine's cmd with tarnwick.exe on its WINEPATH,
and drive.exe beside it, built from the zip's drive.c by README.txt's own
command, on the Windows build alone.

All the output must be there before the input ends: an example that ends
with exit shows the shell ending at exit itself.
"""

import os
import re
import shlex
import shutil
import subprocess
import threading

from rows import row, send, shows
from texts import FAREWELL

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DOCUMENTS = ["README.md", "docs/DRIVING.md", "docs/tarnwick.1.in",
             "docs/README-windows.txt.in"]
REPEATED = re.compile(r"\[(.) x (\d+)\]")
FILE_ENTRY = re.compile(r"(.+) \((\d+) bytes?\)")
WINDOWS_PROMPT = "C:\\> "
PROGRAM = re.compile(r"( *)```\w+ ([\w.]+)")
# README.txt's commands that build drive.exe from drive.c, and a program
# with answers.c, with mingw-w64.
DRIVER_BUILD = re.compile(r" *(i686-w64-mingw32-gcc .*-o drive\.exe drive\.c)")
ANSWERS_BUILD = re.compile(r" *(i686-w64-mingw32-gcc .*-o program\.exe program\.c answers\.c)")
# The documents' programs that print text of their own.
OWN_TEXT = ("show_answers.py",)
HERE = os.path.dirname(os.path.abspath(__file__))


def roff_to_text(text):
    """The manual page's lines as a reader sees them, bold as typed text; a
    request is an empty line, so that lines keep their numbers."""
    lines = []
    for line in text.split("\n"):
        if line.startswith('.\\" '):
            lines.append(line[4:])
        elif line.startswith("."):
            lines.append("")
        else:
            line = re.sub(r"\\fB(.*?)\\fP", r"> \1", line)
            lines.append(line.replace("\\-", "-").replace("\\e", "\\").replace("\\&", ""))
    return lines


def document_lines(path):
    with open(os.path.join(TOP, path), encoding="utf-8") as handle:
        text = handle.read()
    return roff_to_text(text) if path.endswith(".1.in") else text.split("\n")


def entries(text):
    """"docs/, notes.txt (900 bytes)" as fixture lines."""
    if text.strip() == "nothing":
        return []
    found = []
    for entry in (part.strip() for part in text.split(",")):
        file_entry = FILE_ENTRY.fullmatch(entry)
        if file_entry:
            found.append("f %s %s" % file_entry.groups())
        elif entry.endswith("/"):
            found.append("d " + entry[:-1])
        else:
            raise ValueError("not an entry: %r" % entry)
    return found


def examples(path):
    """Each example of a document: (its first line's number, its lines)."""
    found, current = [], None
    for number, line in enumerate(document_lines(path), 1):
        stripped = line.strip()
        if stripped.startswith("# before:"):
            current = (number, len(line) - len(line.lstrip()), [])
        if current is not None:
            current[2].append(line[current[1]:])
            if stripped.startswith("# after:"):
                found.append((current[0], current[2]))
                current = None
    return found


def document_programs():
    """The programs the documents give whole, as {name: text}: a fenced
    block that opens with its language and the program's name
    ("```python drive.py")."""
    found = {}
    for path in DOCUMENTS:
        lines = document_lines(path)
        for number, line in enumerate(lines):
            opening = PROGRAM.fullmatch(line)
            if opening:
                indent = opening.group(1)
                end = lines.index(indent + "```", number + 1)
                found[opening.group(2)] = "".join(text[len(indent):] + "\n"
                                                  for text in lines[number + 1:end])
    return found


def build_command(pattern):
    """The command README.txt gives to build a program with mingw-w64."""
    for line in document_lines("docs/README-windows.txt.in"):
        found = pattern.fullmatch(line)
        if found:
            return shlex.split(found.group(1))
    raise ValueError("README.txt gives no command like %r" % pattern.pattern)


# Each program is built once in a run, by the first row that needs it, and
# kept here, in memory: {its sources: its bytes}.
BUILT = {}
BUILDING = threading.Lock()


def build_windows_program(path, sources, command, built):
    """The program built, at path, by command from sources ({name in the
    folder: source file}), in a folder of its own beside path."""
    key = tuple(sorted(sources.values()))
    with BUILDING:
        if key not in BUILT:
            BUILT[key] = compile_windows_program(path, sources, command, built)
    with open(path, "wb") as handle:
        handle.write(BUILT[key])
    os.chmod(path, 0o755)


def compile_windows_program(path, sources, command, built):
    """The bytes of the program command builds from sources."""
    work = path + ".build"
    os.makedirs(work)
    for name, source in sources.items():
        shutil.copy(source, os.path.join(work, name))
    # The compiler's temporary files stay in that folder too.
    done = subprocess.run(command, cwd=work, capture_output=True, text=True,
                          env=dict(os.environ, TMPDIR=work))
    if done.returncode != 0:
        raise RuntimeError("%s does not build as %r:\n%s" % (built, command, done.stderr))
    with open(os.path.join(work, built), "rb") as handle:
        program = handle.read()
    shutil.rmtree(work)
    return program


def build_driver(path):
    """drive.exe, built from docs/drive.c (the zip's drive.c) as README.txt
    says."""
    build_windows_program(path, {"drive.c": os.path.join(TOP, "docs", "drive.c")},
                          build_command(DRIVER_BUILD), "drive.exe")


def build_answers_check(path):
    """answers_check.c built with the zip's answers.c, as README.txt builds
    a program with it."""
    sources = {"program.c": os.path.join(HERE, "answers_check.c")}
    for name in ("answers.c", "answers.h"):
        sources[name] = os.path.join(TOP, "docs", name)
    build_windows_program(path, sources, build_command(ANSWERS_BUILD), "program.exe")


def build_pseudo_console(path):
    build_windows_program(path, {"pseudo_console.c": os.path.join(HERE, "pseudo_console.c")},
                          ["i686-w64-mingw32-gcc", "-O2", "-o", "pseudo_console.exe",
                           "pseudo_console.c"], "pseudo_console.exe")


def windows_programs():
    """The Windows programs the rows run, as {name: a function that makes
    the program at the path it is given}: the documents' drive.exe, and the
    programs that drive the shell as README.txt says a program can, through
    answers.c and through a pseudo console."""
    return {"drive.exe": build_driver, "answers_check.exe": build_answers_check,
            "pseudo_console.exe": build_pseudo_console}


def example_row(path, number, lines):
    steps, output, options = [], "", {}
    for line in lines[1:-1]:
        if line.startswith(WINDOWS_PROMPT):  # a command typed at Wine's cmd
            options["driver"] = "wine cmd /c " + shlex.quote(line[len(WINDOWS_PROMPT):])
            options["builds"] = ("win32",)
            continue
        if line.startswith("$ "):  # the command that starts the shell
            if line[2:] not in ("tarnwick", "tarnwick.exe"):
                options["driver"] = line[2:]  # which is given the typed lines
            # Wine's console is no terminal for script(1): a line that comes
            # before the console is up is not a line.
            if line.startswith("$ script "):
                options["builds"] = ("native",)
            if line[2:].split()[0] in OWN_TEXT:
                options["builds"] = ("native",)
            if " wine " in line:  # the Windows build, started by Wine itself
                options["builds"] = ("win32",)
            continue
        written, marker, typed = line.partition("> ")
        output += written
        if marker:
            steps.append(send(REPEATED.sub(lambda m: m.group(1) * int(m.group(2)), typed)
                              + "\n"))
        elif not written.endswith(FAREWELL):
            output += "\n"
    if not options:
        steps.append(shows(output))
    fixture = entries(lines[0].split(":", 1)[1])
    tree = [entry.rsplit(" ", 1)[0] if entry.startswith("f ") else entry
            for entry in entries(lines[-1].split(":", 1)[1])]
    return row("the example of %s, line %d" % (path, number), *steps, output=output,
               fixture=fixture, tree=tree, **options)


ROWS = [example_row(path, number, lines)
        for path in DOCUMENTS for number, lines in examples(path)]
