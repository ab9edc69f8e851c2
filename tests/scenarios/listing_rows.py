"""dir: one line per entry, directories and files each in their own form."""

import os
import stat

from rows import Meanwhile, row, send
from sandbox import MADE_ROOT_DIRECTORIES
from texts import DOTS, FAREWELL, MKDIR, SUCCESS



def remove_directory_under_shell(session):
    os.rmdir(session.directory)


ROWS = [
    row("directories, files, empty files, blanks and hidden entries",
        send("dir\n"), send("exit\n"),
        fixture=["d docs", "d .git", "f a.txt 900", "f empty 0", "f with blanks.txt 5",
                 "f .hidden 3"],
        output=DOTS + "Directory :docs\nDirectory :.git\na.txt\t(900)\nempty\t(0)\n"
               "with blanks.txt\t(5)\n.hidden\t(3)\n" + FAREWELL),
    row("names without a dot, and bytes 0x80-0xFF, are listed byte for byte",
        send("dir\n"), send("exit\n"),
        fixture=["f README 1", "d caf\xc3\xa9"],
        output=DOTS + "README\t(1)\nDirectory :caf\xc3\xa9\n" + FAREWELL,
        # A narrow call shows a UTF-8 name in the ANSI code page, 1252 here.
        win32=dict(output=DOTS + "README\t(1)\nDirectory :caf\xe9\n" + FAREWELL)),
    # Anything else the ANSI code page cannot show, invalid UTF-8 included,
    # is a question mark there.
    row("names another program made in UTF-8, or in no encoding, are listed byte for byte",
        send("dir\n"), send("exit\n"), fixture=["d \xe2\x82\xac", "d ch\xe2\x9c\x93", "d bad\xff"],
        output=DOTS + "Directory :\xe2\x82\xac\nDirectory :ch\xe2\x9c\x93\nDirectory :bad\xff\n"
        + FAREWELL,
        win32=dict(output=DOTS + "Directory :\x80\nDirectory :ch?\nDirectory :bad?\n" + FAREWELL)),
    row("a file of 4 GiB and 5 bytes shows its whole size",
        send("dir\n"), send("exit\n"), fixture=["f big 4294967301", "f four 4294967296"],
        output=DOTS + "big\t(4294967301)\nfour\t(4294967296)\n" + FAREWELL),
    row("a symbolic link shows as what it points to",
        send("dir\n"), send("exit\n"),
        fixture=["d real", "f data 7", "link to-real -> real", "link to-data -> data"],
        output=DOTS + "Directory :real\ndata\t(7)\nDirectory :to-real\nto-data\t(7)\n"
               + FAREWELL),
    row("a dangling symbolic link shows as an empty file",
        send("dir\n"), send("exit\n"), fixture=["link broken -> nowhere"],
        output=DOTS + "broken\t(0)\n" + FAREWELL, win32=dict(output=DOTS + FAREWELL)),
    # A name is written as it is, whatever it holds: a terminal takes its
    # escape sequences and its CR as its own (the manual's BUGS).
    row("names holding a terminal's escape sequences or a CR are listed byte for byte",
        send("dir\n"), send("exit\n"), fixture=["d \x1b]0;title\x07", "d \x1b[2J", "f a\rb 1"],
        output=DOTS + "Directory :\x1b]0;title\x07\nDirectory :\x1b[2J\na\rb\t(1)\n" + FAREWELL),
    # Each link of a loop is listed as one that points nowhere; Wine leaves
    # both out, as it does a dangling link.
    row("a loop of symbolic links shows as two empty files",
        send("dir\n"), send("exit\n"), fixture=["link l1 -> l2", "link l2 -> l1"],
        output=DOTS + "l1\t(0)\nl2\t(0)\n" + FAREWELL, win32=dict(output=DOTS + FAREWELL)),
    row("the text after dir is never used",
        send("dir /w\n"), send("dir docs\n"), send("exit\n"), fixture=["d docs"],
        output=(DOTS + "Directory :docs\n") * 2 + FAREWELL),
    row("a directory just made shows, after the pending success",
        send("mkdir\n"), send("new\n"), send("dir\n"), send("exit\n"),
        output=MKDIR + SUCCESS + DOTS + "Directory :new\n"
               + FAREWELL, tree=["d new"]),
    row("on Windows the search gives . and .. first, then names in order",
        send("dir\n"), send("exit\n"), fixture=["d b", "f a 1", "f c 2"],
        output=DOTS + "a\t(1)\nDirectory :b\nc\t(2)\n" + FAREWELL,
        listing_order="exact", builds=("win32",)),
]

# A current directory that has gone: the search cannot start, nothing is
# printed, and the shell goes on. The row runs in a directory "gone" that is
# removed while the shell waits.
ROWS.append(
    row("a listing of a directory removed under the shell prints nothing",
        Meanwhile(remove_directory_under_shell), send("dir\n"), send("exit\n"),
        fixture=["d gone"], cwd="gone", output=FAREWELL, tree=[], builds=("native",)))

# A current directory the shell may enter but not read.
ROWS.append(
    row("a listing of a directory the shell cannot read prints nothing, and it goes on",
        send("dir\n"), send("dir\n"), send("exit\n"),
        fixture=["d sealed", "f sealed/secret 1", "unreadable sealed"], cwd="sealed",
        unprivileged=True, output=FAREWELL, builds=("native",)))

ROWS += [
    row("a search that breaks off ends the listing quietly, and is closed",
        send("dir\n"), send("exit\n"),
        fake="entries=10:0:docs|80:1:a|80:2:b;next_fails_after=2",
        output="Directory :docs\na\t(1)\n" + FAREWELL, stderr="search closed\n"),
    row("any attribute with the directory bit is a directory; without it, a file",
        send("dir\n"), send("exit\n"),
        fake="entries=17:0:sys|412:0:link|2:3:hidden|1:4294967296:ro",
        output="Directory :sys\nDirectory :link\nhidden\t(3)\nro\t(4294967296)\n" + FAREWELL,
        stderr="search closed\n"),
    row("a search that finds nothing prints nothing and closes nothing",
        send("dir\n"), send("exit\n"), fake="entries=", output=FAREWELL, stderr=""),
    # Whatever order a file system lists them in (tmpfs: the newest first),
    # a name holding a CR is one listing line: here it comes before the
    # directory, which the row expects first.
    row("a name holding a CR is one listing line, in whatever order it is listed",
        send("dir\n"), send("exit\n"), fake="entries=80:1:a\rb|10:0:docs",
        output="Directory :docs\na\rb\t(1)\n" + FAREWELL, stderr="search closed\n"),
]


# What Wine leaves out of the root's listing, besides links that point
# nowhere: the file systems of processes and the kernel. It leaves out the
# machine's /dev too, but a row's /dev is the sandbox's own small one (so
# that no shell can write to the machine's), and that one Wine lists.
WINE_HIDES_AT_ROOT = ("proc", "sys")


def listing_of_root(build="native"):
    """What a build lists at /, read off this machine: each entry as what it
    points to; a dangling link as an empty file natively, and left out, with
    what Wine hides, under Wine."""
    lines = []
    for name in sorted(os.listdir("/")):
        if build == "win32" and name in WINE_HIDES_AT_ROOT:
            continue
        try:
            status = os.stat(os.path.join("/", name))
        except OSError:
            if build == "native":
                lines.append(name + "\t(0)\n")
            continue
        if stat.S_ISDIR(status.st_mode):
            lines.append("Directory :" + name + "\n")
        else:
            lines.append("%s\t(%d)\n" % (name, status.st_size))
    return "".join(lines)


# A Windows drive's root has no "." or ".."; the file system's root lists
# neither, as the Windows build does at Z:\ (Wine's / on this machine).
ROWS.append(
    row("dir at the root of the file system lists no . or ..",
        send("dir\n"), send("exit\n"), cwd="/", output=listing_of_root() + FAREWELL,
        win32=dict(output=listing_of_root("win32") + FAREWELL)))

# The same at a root that holds a dot entry whatever machine runs the row:
# only "." and ".." are left out there, not every name with a dot.
ROWS.append(
    row("dir at a root of the sandbox's making lists its dot entry, and no . or ..",
        send("dir\n"), send("exit\n"), made_root=True,
        output="".join("Directory :%s\n" % name for name in MADE_ROOT_DIRECTORIES) + FAREWELL,
        builds=("native",)))

# Wine leaves out of a search the links to its own system's folders.
ROWS.append(
    row("links to /dev, /proc and /sys are listed on POSIX, and left out under Wine",
        send("dir\n"), send("exit\n"),
        fixture=["link todev -> /dev", "link toproc -> /proc", "link tosys -> /sys"],
        output=DOTS + "Directory :todev\nDirectory :toproc\nDirectory :tosys\n" + FAREWELL,
        win32=dict(output=DOTS + FAREWELL)))
