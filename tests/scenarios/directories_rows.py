"""mkdir and rddir: prompts, names, outcomes, and the commands a name sets off."""

import dataclasses
import os

from rows import Answer, Meanwhile, answer_row, row, send, shows
from texts import DOTS, FAREWELL, MKDIR, RDDIR, SUCCESS, error_line


# What each build says when the call fails: the Windows error number, the
# same on both builds.
ERRORS = [
    Answer("mkdir", "here", 183, what="an existing name", fixture=["d here"]),
    Answer("mkdir", "nope/sub", 3, what="a missing parent"),
    Answer("mkdir", "afile/sub", 3, what="a name through a regular file", fixture=["f afile 0"]),
    Answer("mkdir", "b" * 300, 206, what="a name of 300 characters"),
    # MAX_PATH is 260: a name of that length is taken, one byte more is not.
    Answer("mkdir", "p" * 200 + "/" + "q" * 60, 206, what="a name of 261 bytes",
           fixture=["d " + "p" * 200]),
    Answer("rddir", "p" * 200 + "/" + "q" * 60, 206, what="a name of 261 bytes",
           fixture=["d " + "p" * 200]),
    Answer("rddir", "p" * 200 + "/" + "q" * 59, 2, what="a missing name of 260 bytes",
           fixture=["d " + "p" * 200]),
    Answer("mkdir", "a" * 1000, 206, what="a name of exactly 1000 characters"),
    Answer("mkdir", "ro/sub", 5, what="a parent without write permission",
           fixture=["d ro", "locked ro"]),
    Answer("rddir", "missing", 2, what="a missing name"),
    Answer("rddir", "nope/missing", 3, what="a missing parent"),
    Answer("rddir", "afile", 267, what="a regular file", fixture=["f afile 0"]),
    Answer("rddir", "afile/sub", 3, what="a name through a regular file", fixture=["f afile 0"]),
    Answer("rddir", "full", 145, what="a directory that holds entries", fixture=["d full/x"]),
    Answer("rddir", ".", 32, what="the current directory"),
    Answer("rddir", "..", 145, what="the parent directory"),
    Answer("rddir", "a" * 1000, 206, what="a name of exactly 1000 characters"),
    # A name longer than MAX_PATH (260) is refused whatever its parts.
    Answer("mkdir", "./" * 130 + "xy", 206, what="a name of 262 bytes in short parts"),
    Answer("rddir", "./" * 130 + "xy", 206, what="a name of 262 bytes in short parts",
           fixture=["d xy"]),
    Answer("mkdir", "./" * 498 + "abcd", 206, what="a name of 1000 bytes in short parts"),
    Answer("mkdir", "missing/" + "q" * 255, 206, what="a long name under a missing parent"),
    Answer("mkdir", "n" * 250 + "/" + "m" * 250, 206, what="a path of 501 bytes in two parts",
           fixture=["d " + "n" * 250]),
    Answer("mkdir", "loop/x", 1921, what="a name through a symbolic-link loop",
           fixture=["link loop -> loop"]),
    # "." and ".." are resolved in the name's text, before the disk is asked.
    Answer("mkdir", "m/..", 183, what="m/.. with no m: the current directory"),
    Answer("rddir", "m/.", 2, what="m/. with no m"),
    Answer("rddir", "m/..", 32, what="m/.. with no m: the current directory"),
    Answer("rddir", "full/.", 145, what="full/. holding a file", fixture=["d full", "f full/x 1"]),
    Answer("rddir", "d/..", 32, what="d/..: the current directory", fixture=["d d"]),
    Answer("rddir", "x/", 2, what="x/ with no x"),
    Answer("rddir", "d/x/", 2, what="d/x/ with no x", fixture=["d d"]),
    Answer("rddir", "f/", 123, what="f/ where f is a file", fixture=["f f 0"]),
    Answer("rddir", "../here", 32, what="the current directory by another name",
           fixture=["d here"], options=dict(cwd="here")),
    # A word that starts with a NUL is an empty name.
    Answer("mkdir", "\0x", 3, what="an empty name"),
    Answer("rddir", "\0x", 123, what="an empty name"),
]

ROWS = [answer_row(answer) for answer in ERRORS]

# Names whose "." and ".." parts, and trailing separators, resolve to a
# directory that is made or removed. Each row works in "top", so that a name
# may climb out of it and back.
IN_TOP = dict(cwd="top")
RESOLVED = [
    Answer("mkdir", "m/../z", "success", fixture=["d top"], tree=["d top", "d top/z"],
           options=IN_TOP),
    Answer("mkdir", "m/.", "success", fixture=["d top"], tree=["d top", "d top/m"],
           options=IN_TOP),
    Answer("mkdir", "n/", "success", fixture=["d top"], tree=["d top", "d top/n"],
           options=IN_TOP),
    Answer("mkdir", "e/../../top/up", "success", fixture=["d top", "d top/e"],
           tree=["d top", "d top/e", "d top/up"], options=IN_TOP),
    Answer("rddir", "e/.", "success", fixture=["d top", "d top/e"], tree=["d top"],
           options=IN_TOP),
    Answer("rddir", "e/", "success", fixture=["d top", "d top/e"], tree=["d top"],
           options=IN_TOP),
]

ROWS += [answer_row(answer) for answer in RESOLVED]

# Windows refuses to remove the directory a process works in, by any name.
ROWS.append(
    row("rddir of the current directory by its absolute path: Error code = 32",
        send("rddir\n"), Meanwhile(lambda session: os.write(
            session.input_write, session.directory.encode() + b"\n")), send("exit\n"),
        fixture=["d here"], cwd="here", output=RDDIR + error_line(32) + FAREWELL))

ROWS += [
    row("mkdir and rddir succeed, and success waits for the next flush point",
        send("mkdir\n"), send("new\n"), shows(MKDIR), send("rddir\n"),
        shows(MKDIR + SUCCESS + RDDIR), send("old\n"), send("exit\n"), fixture=["d old"],
        output=MKDIR + SUCCESS + RDDIR + FAREWELL + SUCCESS, tree=["d new"]),
    row("a pending success comes out ahead of the next error line",
        send("mkdir\n"), send("a\n"), send("mkdir\n"), send("a\n"), send("exit\n"),
        output=MKDIR + SUCCESS + MKDIR + error_line(183) + FAREWELL, tree=["d a"]),
    *[row("two words on the prompt's line, %s between: the next prompt takes the second"
          " at once" % between, send("mkdir\n"), send("a%sb\n" % separator), send("mkdir\n"),
          shows(MKDIR + SUCCESS + MKDIR), send("exit\n"),
          output=MKDIR + SUCCESS + MKDIR + FAREWELL + SUCCESS, tree=["d a", "d b"])
      for between, separator in (("a blank", " "), ("a tab", "\t"), ("a vertical tab", "\v"),
                                 ("a form feed", "\f"), ("a CR", "\r"))],
    # The input stream reads 512 bytes at a time: the name's line fills its
    # buffer exactly, and the command after it is left for the command read.
    row("a name's line of exactly 512 bytes leaves the next command to the command read",
        send("mkdir\n"), send("a" + " " * 510 + "\ndir\n"), send("exit\n"),
        output=MKDIR + SUCCESS + DOTS + "Directory :a\n" + FAREWELL, tree=["d a"]),
    row("mkdir foo on one line prompts as mkdir does; foo is never used",
        send("mkdir foo\n"), shows(MKDIR), send("bar\n"), send("exit\n"),
        output=MKDIR + FAREWELL + SUCCESS, tree=["d bar"]),
    row("blanks, tabs and empty lines before the name are skipped",
        send("mkdir\n"), send("\n"), send(" \t\n"), send("  \tname\n"), send("exit\n"),
        output=MKDIR + FAREWELL + SUCCESS, tree=["d name"]),
    row("bytes 0x80-0xFF in a name are kept",
        send("mkdir\n"), send("caf\xe9\n"), send("dir\n"), send("exit\n"),
        output=MKDIR + SUCCESS + DOTS + "Directory :caf\xe9\n" + FAREWELL,
        # Wine keeps the name in code page 1252 and stores it as UTF-8.
        tree=["d caf\xe9"], win32=dict(tree=["d caf\xc3\xa9"])),
]

# Windows' own name rules, which the POSIX build does not copy: each row
# says what each build does.
FORBIDDEN = '*?"<>|'


def absolute_name(suffix, leading="/"):
    """Types the row directory's absolute path, with a leading separator
    doubled or not, and suffix after it."""
    return Meanwhile(lambda session: os.write(
        session.input_write, leading.encode() + session.directory.encode() + suffix + b"\n"))


ROWS += [
    row("upper and lower case make two names on POSIX and one on Windows",
        send("mkdir\n"), send("A\n"), send("mkdir\n"), send("a\n"), send("exit\n"),
        output=MKDIR + SUCCESS + MKDIR + FAREWELL + SUCCESS, tree=["d A", "d a"],
        win32=dict(output=MKDIR + SUCCESS + MKDIR + error_line(183) + FAREWELL,
                   tree=["d A"])),
    # Under Wine, con is refused as an invalid handle, and nul "succeeds"
    # without making anything.
    row("device names are ordinary names on POSIX and devices on Windows",
        send("mkdir\n"), send("con\n"), send("mkdir\n"), send("nul\n"), send("exit\n"),
        output=MKDIR + SUCCESS + MKDIR + FAREWELL + SUCCESS, tree=["d con", "d nul"],
        win32=dict(output=MKDIR + error_line(6) + MKDIR + FAREWELL + SUCCESS,
                   tree=[])),
    row("Windows' forbidden characters are ordinary bytes of a POSIX name",
        *[step for c in FORBIDDEN for step in (send("mkdir\n"), send("xy%sz\n" % c))],
        send("exit\n"),
        output=MKDIR + (SUCCESS + MKDIR) * (len(FORBIDDEN) - 1) + FAREWELL + SUCCESS,
        tree=["d xy%sz" % c for c in FORBIDDEN],
        win32=dict(output=(MKDIR + error_line(123)) * len(FORBIDDEN) + FAREWELL,
                   tree=[])),
    # Windows refuses every byte 0x01-0x1F in a name; 0x1A is no end of input
    # for a name read from a pipe.
    row("control bytes in a piped name: bytes of the name on POSIX, refused on Windows",
        send("mkdir\n"), send("ab\x1acd\n"), send("mkdir\n"), send("n\x01n\n"),
        send("mkdir\n"), send("x\n"), send("exit\n"),
        output=MKDIR + SUCCESS + MKDIR + SUCCESS + MKDIR + FAREWELL + SUCCESS,
        tree=["d ab\x1acd", "d n\x01n", "d x"],
        win32=dict(output=(MKDIR + error_line(123)) * 2 + MKDIR + FAREWELL + SUCCESS,
                   tree=["d x"])),
]

# Lines ended by CR alone. The CR is white space: it ends the name and
# stays unread, and the next command read takes the next piece whole.
ROWS += [
    row("lines ended by a lone CR throughout",
        send("mkdir\r"), send("foo\r"), send("dir\r"), send("mkdir\r"), send("bar\r"),
        send("exit\r"),
        output=MKDIR + SUCCESS + DOTS + "Directory :foo\n" + MKDIR + FAREWELL
        + SUCCESS, tree=["d bar", "d foo"]),
    row("a name ending in a lone CR takes nothing from the next command",
        send("mkdir\n"), send("foo\r"), send("dir\n"), send("exit\n"),
        output=MKDIR + SUCCESS + DOTS + "Directory :foo\n" + FAREWELL, tree=["d foo"]),
    row("rddir of a name ending in a lone CR, then dir",
        send("rddir\n"), send("a\r"), send("dir\n"), send("exit\n"), fixture=["d a"],
        output=RDDIR + SUCCESS + DOTS + FAREWELL, tree=[]),
    row("an overlong word ending in a lone CR: 206, and the next mkdir is whole",
        send("mkdir\n"), send("x" * 1200 + "\r"), send("mkdir\n"), send("b\n"), send("exit\n"),
        output=MKDIR + error_line(206) + MKDIR + FAREWELL + SUCCESS, tree=["d b"]),
    # The LF is left for the command read, which then starts with it.
    row("a CR LF split across two pieces: the line after it is no command",
        send("mkdir\n"), send("foo\r"), send("\ndir\n"), send("exit\n"),
        output=MKDIR + FAREWELL + SUCCESS, tree=["d foo"]),
]

# One prompt answered, then exit: what each build says, where they differ
# among Windows' own name rules, or where only one build can show it.
NATIVE_ONLY = dict(builds=("native",))
LOOP = ["link l1 -> l2", "link l2 -> l1"]
ANSWERS = [
    # Windows finds the part too long; Wine looks for it and says it is missing.
    Answer("mkdir", "p" * 256, 206, what="a part of 256 bytes", win32=(2, None)),
    Answer("rddir", "p" * 256, 206, what="a part of 256 bytes", win32=(2, None)),
    # A symbolic link is not a directory to rmdir, and stays; Wine removes
    # the target of a link to a directory and says a dangling one is missing.
    Answer("rddir", "to-real", 267, title="rddir of a symbolic link to a directory: "
           "Error code = 267", fixture=["d real", "link to-real -> real"],
           win32=("success", ["link to-real"])),
    Answer("rddir", "broken", 267, title="rddir of a dangling symbolic link: Error code = 267",
           fixture=["link broken -> nowhere"], win32=(2, None)),
    # Wine reports success here and leaves the directory in place.
    Answer("rddir", "ro/inner", 5, title="rddir in a parent without write permission: "
           "Error code = 5", fixture=["d ro/inner", "locked ro"], win32=("success", None)),
    Answer("mkdir", "x\\y", "success", title="a backslash is an ordinary byte of a POSIX name "
           "and a separator on Windows", tree=["d x\\y"], win32=(3, [])),
    Answer("mkdir", '"q"', "success", title="a double quote is an ordinary byte of the name",
           tree=['d "q"'], win32=(123, [])),
    Answer("mkdir", "a.", "success", title="a trailing dot is kept on POSIX and dropped on "
           "Windows", tree=["d a."], win32=("success", ["d a"])),
    # Windows drops the dots and is left with the current directory.
    Answer("mkdir", "...", "success", title="a name of dots only is a new name on POSIX and "
           "the current directory on Windows", tree=["d ..."], win32=(183, [])),
    Answer("mkdir", absolute_name(b"/made", leading="/"), "success",
           title="a leading // is the root on POSIX and a network path on Windows",
           tree=["d made"], win32=(3, [])),
    # Windows refuses a colon too (and one after a single letter names a
    # drive); Wine makes the name, as POSIX does.
    Answer("mkdir", "xy:z", "success", title="a colon inside a name is an ordinary byte on "
           "POSIX, and under Wine", tree=["d xy:z"]),
    # Under Wine the current drive is Z:, the root of the file system.
    Answer("mkdir", "z:foo", "success", title="a drive letter: an ordinary name on POSIX, the "
           "current drive's directory on Windows", tree=["d z:foo"], win32=("success", ["d foo"])),
    Answer("mkdir", "n:n", "success", title="an unknown drive: an ordinary name on POSIX, 2 on "
           "Windows", tree=["d n:n"], win32=(2, [])),
    # The root is the parent that exists.
    Answer("rddir", "/tarnwick-row-no-such-name", 2, title="an absolute name missing at the "
           "root: Error code = 2"),
    # Wine (and NTFS where it makes them) knows a long name by its 8.3
    # short name too; POSIX has no such names.
    Answer("rddir", "AVER~NBY", 2, title="a short 8.3 name on Windows, an unknown name on "
           "POSIX", fixture=["d averylongdirectoryname"], win32=("success", [])),
    # Wine says a dangling link's target is missing, POSIX that the path has
    # no directory on the way; and Wine takes /dev/null for a path on the
    # drive where it finds a device.
    Answer("mkdir", "dangling/x", 3, title="mkdir under a dangling symbolic link: 3 on POSIX, "
           "2 under Wine", fixture=["link dangling -> nowhere"], win32=(2, None)),
    Answer("rddir", "/dev/null", 267, title="rddir /dev/null: 267 on POSIX, 6 under Wine",
           win32=(6, None)),
    Answer("rddir", "dangling/x", 3, title="rddir under a dangling symbolic link: 3 on POSIX, "
           "2 under Wine", fixture=["link dangling -> nowhere"], win32=(2, None)),
    # Each link of a loop is a link, not a directory, to rmdir; Wine follows
    # it and finds the loop.
    Answer("rddir", "l1", 267, title="rddir of a link in a loop of symbolic links: 267 on "
           "POSIX, 1921 under Wine", fixture=LOOP, win32=(1921, None)),
    Answer("rddir", "l1/", 123, title="rddir of a link in a loop of symbolic links, with a "
           "trailing /: 123 on POSIX, 1921 under Wine", fixture=LOOP, win32=(1921, None)),
    # Wine removes the directory a link points to, whatever the name's end.
    Answer("rddir", "to-real/", 123, title="rddir of a symbolic link to a directory, with a "
           "trailing /: 123 on POSIX; Wine removes the target",
           fixture=["d real", "link to-real -> real"], win32=("success", ["link to-real"])),
    # /proc is there, and takes no new directory: the name is what is not
    # found, on both builds.
    Answer("mkdir", "/proc/x", 2, title="mkdir /proc/x: Error code = 2"),
    Answer("mkdir", "/proc/x//", 2, title="mkdir /proc/x//: Error code = 2"),
    # A directory of one link only (as btrfs gives all of them) is there too.
    Answer("mkdir", "/proc/sys/x", 2, title="mkdir /proc/sys/x, in a directory of one link: "
           "Error code = 2"),
    Answer("rddir", "/proc/x", 2, title="rddir /proc/x: Error code = 2"),
    Answer("mkdir", "mkdir", "success", title="mkdir mkdir only makes mkdir: that test came "
           "first", tree=["d mkdir"]),
    Answer("mkdir", "p" * 200 + "/" + "q" * 59, "success",
           title="a name of exactly 260 bytes is made", fixture=["d " + "p" * 200],
           tree=["d " + "p" * 200, "d " + "p" * 200 + "/" + "q" * 59]),
]

ROWS += [answer_row(answer) for answer in ANSWERS]

# A word too long for the buffer: what is left of it is dropped, whatever
# it holds, and the next prompt takes the next word.
@dataclasses.dataclass
class LongWord:
    title: str
    line: str  # typed at the first mkdir prompt
    second: str  # typed at the second; None: it is still on that line
    first: object  # the first mkdir's outcome: "success" or the error number
    tree: list


LONG_WORDS = [
    LongWord("a word longer than the buffer is cut, and its rest is dropped",
             "a" * 1000 + "tail\n", "b", 206, ["d b"]),
    # The NUL ends the stored name, but not the word: its rest, "exit"
    # included, is still dropped.
    LongWord("a word longer than the buffer with a NUL in it: its rest is dropped too",
             "a\0" + "b" * 1022 + "exit\n", "c", "success", ["d a", "d c"]),
    LongWord("a 1 MB name is cut to the buffer's room and refused", "n" * 1000000 + "\n", "ok",
             206, ["d ok"]),
    LongWord("a 10 MB name is dropped in bulk; the next prompt takes the next word",
             "n" * 10000000 + " ok\n", None, 206, ["d ok"]),
    # 0x08 and 0x0E lie just outside the white space (0x09-0x0D): they are
    # part of the word, and dropped with it.
    LongWord("a word longer than the buffer with 0x08 and 0x0E in its rest: they are dropped "
             "too", "a" * 1000 + "b\x08c\x0ed\n", "e", 206, ["d e"]),
]

ROWS += [
    row(word.title, send("mkdir\n"), send(word.line), send("mkdir\n"),
        *([send(word.second + "\n")] if word.second else []), send("exit\n"),
        output=MKDIR + (SUCCESS if word.first == "success" else error_line(word.first))
        + MKDIR + FAREWELL + SUCCESS, tree=word.tree)
    for word in LONG_WORDS
]

# The input ends in the rest of a cut word: that end is met there, so the
# rddir its name sets off reads nothing, and its prompt waits behind the
# farewell text.
ROWS.append(
    row("the input ends in the dropped rest of a long word that starts with rddir",
        send("mkdir\n"), send("rddir" + "x" * 1200),
        output=MKDIR + error_line(206) + FAREWELL + RDDIR))


def mode_is(mode, name):
    def check(directory):
        found = os.stat(os.path.join(directory, name)).st_mode & 0o7777
        return [] if found == mode else ["mode of %s: expected %o, actual %o" % (name, mode, found)]
    return check


def open_to_all_and_seal(name):
    """Lets everyone write the shell's directory, and no one but root read
    or enter name: a directory the shell may remove, were it empty, but
    not look into."""
    def action(session):
        os.chmod(session.directory, 0o777)
        os.chmod(os.path.join(session.directory, name), 0)
    return Meanwhile(action)


# Whether a directory holds entries is the file system's to say, not a
# look inside it: Windows' answer too, where the caller may delete it.
ROWS.append(
    row("rddir of a directory with entries that the shell may not read: Error code = 145",
        open_to_all_and_seal("sealed"), send("rddir\n"), send("sealed\n"), send("exit\n"),
        fixture=["d sealed", "f sealed/secret 1"], unprivileged=True,
        output=RDDIR + error_line(145) + FAREWELL, builds=("native",)))
ROWS.append(
    row("rddir of an empty directory that the shell may not read: success",
        open_to_all_and_seal("sealed"), send("rddir\n"), send("sealed\n"), send("exit\n"),
        fixture=["d sealed"], unprivileged=True, output=RDDIR + FAREWELL + SUCCESS, tree=[],
        builds=("native",)))

# The POSIX stand-in of Windows' default security: every permission the
# umask leaves. (Wine's server makes the directory with its own umask.)
ROWS.append(answer_row(
    Answer("mkdir", "new", "success", title="a new directory has every permission the umask "
           "leaves", tree=["d new"],
           options=dict(umask=0o027, check=mode_is(0o750, "new"), builds=("native",)))))
# Under a umask of 0 every permission shows: a mode short of 0777 would.
ROWS.append(answer_row(
    Answer("mkdir", "open", "success", title="a new directory under a umask of 0 has every "
           "permission", tree=["d open"],
           options=dict(umask=0, check=mode_is(0o777, "open"), builds=("native",)))))

# A name is also tested as a command in the same pass.
ROWS += [
    row("mkdir exit makes exit and ends the run",
        send("mkdir\n"), send("exit\n"), output=MKDIR + FAREWELL + SUCCESS,
        tree=["d exit"]),
    row("mkdir rddir makes rddir and then asks what to remove",
        send("mkdir\n"), send("rddir\n"), shows(MKDIR + SUCCESS + RDDIR),
        send("rddir\n"), send("exit\n"),
        output=MKDIR + SUCCESS + RDDIR + FAREWELL + SUCCESS, tree=[]),
    row("mkdir dirs makes dirs and then lists it",
        send("mkdir\n"), send("dirs\n"), send("exit\n"),
        output=MKDIR + SUCCESS + DOTS + "Directory :dirs\n" + FAREWELL, tree=["d dirs"]),
    row("rddir dirs removes dirs and then lists without it",
        send("rddir\n"), send("dirs\n"), send("exit\n"), fixture=["d dirs", "f keep 1"],
        output=RDDIR + SUCCESS + DOTS + "keep\t(1)\n" + FAREWELL, tree=["f keep"]),
    row("rddir exit removes exit and ends the run",
        send("rddir\n"), send("exit\n"), fixture=["d exit"],
        output=RDDIR + FAREWELL + SUCCESS, tree=[]),
]

# The input ends at the prompt: nothing is made or removed, no outcome is
# written, and the run ends there as at exit.
ROWS += [
    row("the input ends at the mkdir prompt: nothing is made",
        send("mkdir\n"), output=MKDIR + FAREWELL, tree=[]),
    row("the input ends right after mkdir: no directory named mkdir",
        send("mkdir"), output=MKDIR + FAREWELL, tree=[]),
    row("the input ends right after rddir: the directory rddir stays",
        send("rddir"), fixture=["d rddir"], output=RDDIR + FAREWELL),
    row("a name made just before the input ended is not removed again",
        send("mkdir\n"), send("rddir"),
        output=MKDIR + FAREWELL + SUCCESS + RDDIR, tree=["d rddir"]),
]

# Every shell a test starts can write its scratch folder alone; elsewhere
# it meets a read-only file system. So even a broken build, run as root,
# cannot make a name outside the rows' folders.
OUTSIDE = "/tarnwick-row-outside-its-folder"
ROWS.append(answer_row(
    Answer("mkdir", OUTSIDE, 5, title="mkdir of %s, outside the row's folder: the sandbox "
           "refuses it" % OUTSIDE)))

# Error numbers are unsigned 32-bit values, printed as such.
ROWS += [
    row("an error number of 2^31 or more is printed without a sign",
        send("mkdir\n"), send("x\n"), send("rddir\n"), send("y\n"), send("exit\n"),
        fake="mkdir_error=2147483653;rmdir_error=4294967295",
        output=MKDIR + error_line(2147483653) + RDDIR + error_line(4294967295)
        + FAREWELL),
]

# What the differential's rules (differences.py) name, one row each.
ROWS += [answer_row(answer) for answer in [
    Answer("rddir", "f\\", 267, title="rddir of a file named with a trailing backslash: 267 on "
           "POSIX, 2 on Windows", fixture=["f f\\ 0"], win32=(2, None)),
    Answer("mkdir", "tb..", "success", title="trailing blanks and dots are kept on POSIX and "
           "dropped on Windows", fixture=["d tb"], tree=["d tb", "d tb.."], win32=(183, None)),
    Answer("mkdir", ".../x", 3, title="a part of three dots on the way: 3 on POSIX, 123 on "
           "Windows", win32=(123, None)),
    # A device name with an extension is the device too; the serial and
    # parallel ports are missing in the rows' sandbox.
    Answer("mkdir", "con.txt", "success", title="more device names: ordinary names on POSIX, "
           "devices under Wine", tree=["d con.txt"], win32=(6, [])),
    Answer("mkdir", "a:", "success", title="a drive letter alone, or a digit for one: ordinary "
           "names on POSIX", tree=["d a:"], win32=(3, [])),
    Answer("mkdir", absolute_name(b"/viaq", leading="//?/Z:"), 3,
           title="a //?/ path: 3 on POSIX, the named directory on Windows",
           win32=("success", ["d viaq"])),
    Answer("rddir", "ia/full", 5, title="rddir where the kernel refuses: 5 on POSIX; Wine says "
           "success, or 145", fixture=["d ia/full/x", "locked ia"], win32=(145, None)),
    Answer("rddir", "here", 267, title="rddir of a link to the current directory: 267 on "
           "POSIX, 32 under Wine", fixture=["link here -> ."], win32=(32, None)),
]]
# Wine writes bytes 0x80-0xFF in UTF-8, and cuts a part that passes 255
# bytes there: two names that differ past the cut are one.
ROWS.append(
    row("names of bytes 0x80-0xFF past 255 bytes in UTF-8: made whole on POSIX",
        send("mkdir\n"), send("\x80" * 90 + "\n"), send("mkdir\n"), send("\x80" * 85 + "\n"),
        send("exit\n"), output=MKDIR + SUCCESS + MKDIR + FAREWELL + SUCCESS,
        tree=["d " + "\x80" * 90, "d " + "\x80" * 85],
        win32=dict(output=MKDIR + SUCCESS + MKDIR + error_line(183) + FAREWELL,
                   tree=["d " + "\xe2\x82\xac" * 85])))
# Started in a folder whose last part ends in dots, Wine works in the folder
# without them where that one exists, and says nothing.
ROWS.append(
    row("started in a folder whose name ends in dots, beside the name without them",
        send("mkdir\n"), send("probe\n"), send("exit\n"), fixture=["d x/..."], cwd="x/...",
        output=MKDIR + FAREWELL + SUCCESS, tree=["d x", "d x/...", "d x/.../probe"],
        win32=dict(tree=["d x", "d x/...", "d x/probe"])))

# rmdir takes a FIFO or a socket for a file; Wine opens the name first, and
# gives a number of its own for each kind.
ROWS.append(
    row("rddir of special files: 267 on POSIX; under Wine 6 and 433",
        send("rddir\n"), send("fifo\n"), send("rddir\n"), send("sock\n"), send("exit\n"),
        fixture=["fifo fifo", "socket sock"],
        output=RDDIR + error_line(267) + RDDIR + error_line(267) + FAREWELL,
        win32=dict(output=RDDIR + error_line(6) + RDDIR + error_line(433) + FAREWELL)))


def with_modes(modes):
    """Lets everyone into the row's directory and gives its entries the
    modes asked, for a shell run as a user whom they bind."""
    def action(session):
        os.chmod(session.directory, 0o777)
        for name, mode in modes.items():
            os.chmod(os.path.join(session.directory, name), mode)
    return Meanwhile(action)


# Modes that bind the shell's user: under Wine (measured by hand, as such a
# user with a prefix of their own) 183 and 5, and success with nothing
# removed in the sticky folder.
ROWS += [
    row("mkdir in a folder the shell may read but not enter: Error code = 5",
        with_modes({"z": 0o644}), send("mkdir\n"), send("z/e\n"), send("exit\n"),
        fixture=["d z/e"], unprivileged=True, output=MKDIR + error_line(5) + FAREWELL,
        builds=("native",)),
    row("mkdir in a folder the shell may enter and write but not read: success",
        with_modes({"p": 0o733}), send("mkdir\n"), send("p/n\n"), send("exit\n"),
        fixture=["d p"], unprivileged=True, output=MKDIR + FAREWELL + SUCCESS,
        tree=["d p", "d p/n"], builds=("native",)),
    row("rddir of another user's directory in a sticky folder: Error code = 5",
        with_modes({"st": 0o1777}), send("rddir\n"), send("st/other\n"), send("exit\n"),
        fixture=["d st/other"], unprivileged=True,
        needs_root="the directory must be another user's than the shell's",
        output=RDDIR + error_line(5) + FAREWELL,
        builds=("native",)),
]


def held_by_another_shell(name):
    """Types name once another shell of the same build works in it, and
    ends that shell once the answer is there."""
    def action(session):
        from rows import Launch
        from start_session import start_session
        with start_session(session.target, Launch(cwd=name), session.directory) as holder:
            holder.wait_until_reading()
            os.write(session.input_write, name.encode() + b"\n")
            session.wait_until_reading()
            holder.end_input()
            holder.finish()
    return Meanwhile(action)


ROWS.append(
    row("rddir of another running shell's current directory: removed on POSIX, 32 under Wine",
        send("rddir\n"), held_by_another_shell("held"), send("exit\n"), fixture=["d held"],
        output=RDDIR + FAREWELL + SUCCESS, tree=[],
        win32=dict(output=RDDIR + error_line(32) + FAREWELL, tree=["d held"])))
# Started where Wine cannot name the folder, it runs in its C:\windows,
# where system32 is there already.
ROWS.append(answer_row(
    Answer("mkdir", "system32", "success", title="started in a folder whose name holds a "
           "control byte: Wine in C:\\windows", fixture=["d x/t\x01t"],
           tree=["d x", "d x/t\x01t", "d x/t\x01t/system32"], win32=(183, None),
           options=dict(cwd="x/t\x01t"))))

# 0xFF in the dropped rest of a long word is a byte like any other, not the
# end of the input that C stdio's EOF (-1) would be if the byte were read
# as a signed char.
ROWS.append(
    row("a word longer than the buffer with 0xFF in its rest: it is dropped too",
        send("mkdir\n"), send("a" * 1000 + "b\xffc\xff\n"), send("mkdir\n"), send("e\n"),
        send("exit\n"), output=MKDIR + error_line(206) + MKDIR + FAREWELL + SUCCESS,
        tree=["d e"]))
