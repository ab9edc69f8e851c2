#!/usr/bin/env python3
"""Random sessions through both builds side by side, in a world as wide as
users' folders: the same input in the same fixture must give the same
answer, but for what a rule of differences.py predicts.

    differential.py --native build/native/tarnwick --win32 build/win32/tarnwick.exe
                    --wine-prefix DIR [--seed N] [--seconds S] [--sessions N]
                    [--without RULE]...

Each session, made from its seed alone, lays out a world (plain entries,
and some of: special files, links of every kind, immutable and append-only
directories, folders of modes that bind a user who is not root, a
directory another shell holds, names in other cases than the entries',
names with Windows' forbidden characters, control bytes, colons, parts of
256 bytes and more, // and //?/ forms, short names, names of bytes
0x80-0xFF), picks a locale and a start-up folder (plain, or one Windows
cannot name as it is, one the user may not read, or the prefix's drive
C:), and sends pieces of input, each once the
shell waits, then the end of input: first probes, one command and one name
each, of the world's entries, then random command lines in their prefix
forms, names at the prompts and chunks of several lines. Each probe is
looked up in the rules: the rule that applies says what each build answers
and leaves; a probe no rule takes must get the same answer on both. The
outputs are read as their texts (prompts, outcomes, listings as sets of
lines, the farewell), and the native one, put through the rules, must be
the Windows one; so must the trees left behind, and the exit statuses.
A session that met no rule must also give the same bytes after every
piece, CR LF read as LF. --without leaves a rule out, to see that the
differential then finds what it predicts.

Prints each differing session with its seed, and how many sessions and
pieces it ran; exits 1 when any session differed.
"""

import argparse
import collections
import concurrent.futures
import os
import random
import re
import shutil
import sys
import tempfile
import stat
import subprocess
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import differences
import fixture
import rows
import session as shell_session
from start_session import start_session
import run
import sandbox
from differences import DRIVE_C, Prediction, WINDOWS_FOLDER
from texts import FAREWELL, MKDIR, RDDIR

# The shell works four levels down in its own directory, so that a name
# climbing with ".." stays within the session (names have at most four parts).
WORK = "w/w/w/w"
FIXTURE_ENTRIES = ["d docs", "d full", "f full/x 1", "f notes.txt 900", "d empty"]
FIXTURE = [entry.replace(" ", " %s/" % WORK, 1) for entry in FIXTURE_ENTRIES]
# All in lower case: any line of these may end up read as a name, and which
# one is not predicted, so they keep clear of every rule; names in other
# cases meet the case rule in the probes (the spine table has the
# upper-case lines).
COMMANDS = ["mkdir", "mkdir foo", "rddir", "rddir x", "dir", "dirt", "dir x y", "directory",
            "hello", "", " dir", "mkdi", "exi"]
ENDINGS = ["exit", "exiting", "exit now"]
PLAIN = ["a", "b", "docs", "empty", "full", "notes.txt", "new", "zz"]
WORDS_THAT_ARE_COMMANDS = ["exit", "dirs", "rddir", "mkdir", "directory", "exitx"]


def long_name(rng):
    """A name near the 260-byte limit, in parts of at most 255 bytes."""
    total = rng.choice([250, 259, 260, 261, 262, 300])
    parts, length = [], 0
    while length < total:
        part = "q" * min(rng.randint(1, 255), total - length)
        parts.append(part)
        length += len(part) + 1
    return "/".join(parts)[:total].rstrip("/") or "q"


# Windows refuses every byte 0x01-0x1F in a name, and POSIX takes them: in
# the random lines a control byte goes only into a word that both refuse
# first for its length, should it be read as a name, for any line may be;
# the probes put them into ordinary names (refused_name_probes).
CONTROL_BYTES = [chr(byte) for byte in range(1, 32) if chr(byte) not in "\t\n\v\f\r"]
# Lines end in LF, CR LF, or a CR alone, as some programs write them.
LINE_ENDS = ["\n", "\n", "\r\n", "\r"]


def word_with_control_byte(rng):
    text = "q" * rng.randint(261, 300)
    at = rng.randint(0, len(text))
    return text[:at] + rng.choice(CONTROL_BYTES) + text[at:]


def name(rng, in_chunk=False):
    """A name for a random line. In a chunk of several lines, which a read
    of 1000 bytes may cut anywhere, no word holds a control byte or a byte
    0xFF: its cut rest could be read as a name."""
    kind = rng.random()
    if kind < 0.05 and in_chunk:
        return rng.choice(PLAIN)
    if kind < 0.03:
        return word_with_control_byte(rng)
    if kind < 0.05:  # a byte 0xFF in the dropped rest, no end of input there
        return "q" * rng.randint(1001, 1100) + "\xff" + "q" * rng.randint(0, 20)
    if kind < 0.35:
        return rng.choice(PLAIN)
    if kind < 0.55:  # nested
        return "/".join(rng.choice(PLAIN) for _ in range(rng.randint(2, 3)))
    if kind < 0.75:  # dotted: "." and ".." parts and trailing separators
        parts = [rng.choice(PLAIN + [".", ".."]) for _ in range(rng.randint(1, 4))]
        return "/".join(parts) + rng.choice(["", "/", "//"])
    if kind < 0.85:
        return rng.choice(WORDS_THAT_ARE_COMMANDS)
    if kind < 0.92:
        return long_name(rng)
    return rng.choice(PLAIN) + " " + rng.choice(PLAIN)  # two words on one line


def session_pieces(rng):
    pieces = []

    def line(text):
        pieces.append(text + rng.choice(LINE_ENDS))

    for _ in range(rng.randint(3, 14)):
        command = rng.choice(COMMANDS)
        if rng.random() < 0.1:  # several lines in one chunk
            line(rng.choice(LINE_ENDS).join(rng.choice(COMMANDS + [name(rng, True)])
                                            for _ in range(rng.randint(2, 4))))
            continue
        line(command + word_with_control_byte(rng) if rng.random() < 0.1 else command)
        if command.startswith(("mkdir", "rddir")):
            line(name(rng))
            # A name may set off another command's prompt in the same pass.
            if rng.random() < 0.3:
                line(name(rng))
    if rng.random() < 0.5:
        line(rng.choice(ENDINGS))
    return pieces


def normalised(output):
    return shell_session.sort_listings(output.replace(b"\r\n", b"\n"))


# The world's entries beyond the plain ones, each laid out in the shell's
# directory by its fixture lines, with the probes that meet it. Kinds the
# fixture module has not: "fifo", "sock", "chr" and "blk" (special files),
# "immutable" and "append-only" (attributes even root is bound by), "mode"
# (a folder's mode, set once the rest is laid out).
ITEMS = {
    "special files": (["fifo fifo", "sock sock"],
                      [("rddir", "fifo"), ("rddir", "sock"), ("mkdir", "fifo"),
                       ("mkdir", "sock/x")]),
    "device nodes": (["chr chr", "blk blk"], [("rddir", "chr"), ("rddir", "blk")]),
    "links to here and up": (["link here -> .", "link up -> .."],
                             [("rddir", "here"), ("rddir", "here/"), ("rddir", "up"),
                              ("mkdir", "here/viahere")]),
    "links to the system": (["link todev -> /dev", "link toproc -> /proc",
                             "link tosys -> /sys", "link toprefix -> PREFIX"],
                            [("rddir", "todev"), ("rddir", "toproc/"), ("rddir", "tosys"),
                             ("rddir", "toprefix")]),
    "link to an empty directory": (["d target", "link totarget -> target"],
                                   [("rddir", "totarget"), ("rddir", "totarget/")]),
    "link to a full directory": (["d held2/x", "link tofull -> held2"],
                                 [("rddir", "tofull")]),
    "dangling link": (["link dangling -> nowhere"],
                      [("rddir", "dangling"), ("rddir", "dangling/")]),
    "link loop": (["link l1 -> l2", "link l2 -> l1"], [("rddir", "l1"), ("rddir", "l2/")]),
    "immutable": (["d imm", "immutable imm", "d ia/e", "immutable ia", "d imf/x",
                   "immutable imf"],
                  [("rddir", "imm"), ("rddir", "ia/e"), ("rddir", "imf"), ("mkdir", "imm/x")]),
    "append-only": (["d ap/e", "d ap/f/x", "append-only ap"],
                    [("rddir", "ap/e"), ("rddir", "ap/f"), ("mkdir", "ap/new")]),
    "held by another shell": (["d held"], [("rddir", "held")]),
    "names in UTF-8": (["d caf\xc3\xa9", "d r\xe9", "f ch\xe2\x9c\x93 2"], [("rddir", "caf\xe9")]),
    "trailing dots and blanks": (["d tb", "d tc."],
                                 [("mkdir", "ta."), ("mkdir", "tb."), ("mkdir", "tb.."),
                                  ("rddir", "tb.."), ("rddir", "tc."), ("mkdir", "td...")]),
    "backslashes": (["f fb\\ 0", "d bd"],
                    [("rddir", "fb\\"), ("mkdir", "nob\\x"), ("mkdir", "bd\\"),
                     ("rddir", "bd\\")]),
    "dots": ([], [("mkdir", "..."), ("rddir", "...."), ("mkdir", ".../x"),
                  ("rddir", ".../y"), ("mkdir", "docs/.../x")]),
    "devices": ([], [("mkdir", "con"), ("rddir", "con"), ("mkdir", "nul"), ("rddir", "nul"),
                     ("mkdir", "com1"), ("rddir", "aux"), ("mkdir", "lpt1"), ("mkdir", "prn"),
                     ("mkdir", "com9"), ("mkdir", "con.txt"), ("mkdir", "nul.x"),
                     ("mkdir", "COM1"), ("mkdir", "com0")]),
    "drives": ([], [("mkdir", "a:"), ("mkdir", "1:x"), ("mkdir", "n:n"), ("rddir", "q:"),
                    ("mkdir", "-:"), ("mkdir", "::x")]),
    # Names of their own, which no later piece names in any case; the
    # probes' cases are drawn (case_probes).
    "case": (["d Mixed", "d lower", "d full2/x", "f Note.TXT 5"],
             [("mkdir", "mixed"), ("mkdir", "Mixed"), ("rddir", "lower"), ("rddir", "full2"),
              ("rddir", "note.txt"), ("mkdir", "mixed/x"), ("mkdir", "newcase"),
              ("mkdir", "newcase"), ("rddir", "newcase"), ("rddir", "lower/")]),
    "short names": (["d averylongdirectoryname"],
                    [("rddir", "AVER~NBY"), ("mkdir", "aver~nby"), ("mkdir", "AVER~NBY/x")]),
    "colons": (["d co:l"], [("mkdir", "co:"), ("rddir", "co:l"), ("mkdir", ":x"),
                            ("mkdir", "docs/q:r"), ("mkdir", "a::b"), ("rddir", ":x")]),
    # WORK is the session's absolute path: "/WORK/x" starts with "//".
    "network paths": (["d netdir"], [("mkdir", "/WORK/vianet"), ("rddir", "/WORK/netdir"),
                                     ("mkdir", "//tarnwick-no-server/share"),
                                     ("rddir", "//tarnwick-no-server/share/x")]),
    # Folders of modes that bind a user who is not root ("mode PATH OCTAL"):
    # read but not entered (nx, nr), entered and written but not read (wr),
    # not written (ro); and directories that may not be read (sealed).
    "modes": (["d nx/e", "d nr/e", "d wr/e/in", "d wr/em", "d ro/e", "d ro/f/x", "d sealed",
               "d sealed2/x", "d wo", "d wo2/x", "mode nx 644", "mode nr 444", "mode wr 333",
               "mode ro 555", "mode sealed 000", "mode sealed2 000", "mode wo 333",
               "mode wo2 333"],
              [("mkdir", "nx/e"), ("mkdir", "nx/new"), ("rddir", "nx/e"), ("rddir", "nx/no"),
               ("mkdir", "nr/e"), ("rddir", "nr/no"), ("mkdir", "wr/n"), ("rddir", "wr/n"),
               ("mkdir", "wr/e"), ("rddir", "wr/no"), ("rddir", "wr/em"), ("rddir", "wr/e/in"),
               ("mkdir", "wr/e/x"), ("mkdir", "ro/n"), ("rddir", "ro/e"), ("rddir", "ro/f"),
               ("rddir", "ro/no"), ("rddir", "sealed"), ("rddir", "sealed2"), ("rddir", "wo"),
               ("rddir", "wo2")]),
    "local device paths": ([], [("mkdir", "//?/Z:WORK/viaq"), ("rddir", "//?/Z:WORK/viaq")]),
}


# What only root may lay out: device nodes and the attributes.
ROOT = os.geteuid() == 0
ROOT_ONLY = {"device nodes", "immutable", "append-only"}


def high_byte_probes(rng):
    """Names of bytes 0x80-0xFF near 85 and 128 bytes, where their UTF-8
    passes 255 bytes, some of them cut to one and the same name."""
    byte = rng.choice(["\x80", "\xe9", "\x81", "\xff", "\x9c"])
    probes = [("mkdir", byte * rng.choice([84, 85, 86, 90, 127, 128, 129])),
              ("mkdir", "a" + "\xe9" * 128), ("mkdir", "\x80" * 90), ("mkdir", "\x80" * 85),
              ("mkdir", "\x80" * 86 + "x"), ("mkdir", "caf\xe9")]
    return rng.sample(probes, rng.randint(1, 3))


def case_probes(rng, probes):
    """The probes' names with each letter in a case drawn for it: most of
    them collide with an entry, or with what an earlier probe made, in
    another case."""
    return [(command, "".join(letter.upper() if rng.random() < 0.5 else letter.lower()
                              for letter in typed)) for command, typed in probes]


def refused_name_probes(rng):
    """Names Windows refuses or Wine does not find, of their own letters:
    a forbidden character or a control byte anywhere in a name, a part of
    256 to 260 bytes; in a folder of their own, which no later piece
    names."""
    base = rng.choice(["qa", "forb", "zq"])
    at = rng.randint(0, len(base))
    probes = []
    for odd in (rng.choice(differences.FORBIDDEN), rng.choice(CONTROL_BYTES)):
        probes += [("mkdir", base[:at] + odd + base[at:]), ("rddir", base[:at] + odd + base[at:]),
                   ("rddir", odd + base), ("mkdir", "rf/" + base + odd),
                   ("mkdir", base + odd + "/x")]
    long = "p" * rng.randint(256, 260)
    probes += [("mkdir", long), ("rddir", long), ("mkdir", "p" * 256 + "/x"),
               ("rddir", "ab/" + "p" * 256)]
    return ["d rf"], rng.sample(probes, rng.randint(2, 5))


class World:
    """What the differential knows of a session's world, and what each
    build made or removed so far in the shell's directory: what the rules
    look at."""

    def __init__(self, entries, lang, start_kind="plain", stripped_start=None, held=(),
                 prefix=""):
        self.entries = entries  # path within the shell's directory -> fixture kind
        self.lang = lang
        self.start_kind = start_kind
        self.stripped_start = stripped_start
        self.held = set(held)
        self.prefix = prefix
        self.made = {"native": set(), "win32": set()}
        self.removed = {"native": set(), "win32": set()}
        self.applied = []
        self.only = {"native": set(), "win32": set()}
        self.case_folded = set()  # names the case rule took, in lower case

    def work_path(self, name):
        return WORK + "/" + name

    def made_by(self, build):
        return self.made[build]

    def kind(self, name, build="native"):
        name = name.rstrip("/")
        if name in self.removed[build]:
            return None
        if name in self.made[build]:
            return "d"
        kind = self.entries.get(name)
        return "d" if kind in ("immutable", "append-only") else kind

    def refused(self, name):
        parent = name.rpartition("/")[0]
        mode = self.binding_mode(parent)
        return self.attribute(name) == "immutable" or \
            self.attribute(parent) in ("immutable", "append-only") or \
            (mode is not None and not mode & 0o200)

    def binding_mode(self, name):
        """A folder's mode where it binds the runner: not for root."""
        return self.modes.get(name) if name and not ROOT else None

    def attribute(self, name):
        return self.attributes.get(name) if name else None

    def has_entries(self, name, build="native"):
        prefix = name.rstrip("/") + "/"
        return any(path.startswith(prefix) and path not in self.removed[build]
                   for path in list(self.entries) + list(self.made[build]))

    def link_kind(self, name):
        target = self.links[name]
        if target in (".", ".."):
            return "d"
        if target.startswith("/"):
            return "system"
        if self.entries.get(target) == "link":
            return "loop"
        return "d" if self.entries.get(target) == "d" else "none"

    def link_target(self, name):
        target = self.links[name]
        if target == ".":
            return None
        if target == "..":
            return WORK.rpartition("/")[0]
        if target.startswith("/"):
            return target
        return self.work_path(target)

    def removed_by_wine(self, path):
        return bool(path) and path.startswith(WORK + "/") and \
            path[len(WORK) + 1:] in self.removed["win32"]

    def is_start(self, path):
        return path == WORK

    def has_entries_at(self, path):
        if not path.startswith(WORK + "/"):
            return True  # the system's folders, and the folders above the shell's
        return self.has_entries(path[len(WORK) + 1:], "win32")

    def within_work(self, windows_path):
        text = windows_path.replace("\\", "/")
        if not text.startswith(self.root + "/"):
            return None
        rest = text[len(self.root) + 1:]
        return rest if rest and "/" not in rest else None

    def stored_name(self, name, build):
        """The entry a name finds where case does not count, in its own
        case, part by part; parts it does not find, as typed."""
        known = [path for path in list(self.entries) + list(self.made[build])
                 if path not in self.removed[build]]
        found = ""
        for part in name.split("/"):
            path = found + "/" + part if found else part
            if path not in known:
                path = next((other for other in sorted(known)
                             if other.lower() == path.lower()), path)
            found = path
        return found

    def plain_outcome(self, command, name, build="native"):
        parent = name.rstrip("/").rpartition("/")[0]
        if parent and not parent.startswith("/") and self.kind(parent, build) != "d":
            return 3
        kind = self.kind(name, build)
        if command == "mkdir":
            return 183 if kind else "success"
        if kind is None:
            return 2
        if kind != "d":
            return 123 if name.endswith("/") else 267
        return 145 if self.has_entries(name, build) else "success"

    def plain_effect(self, command, name, outcome, build="native"):
        if outcome != "success":
            return {}
        line = ("d " + self.work_path(name.rstrip("/")),)
        return {build + ("_made" if command == "mkdir" else "_removed"): line}

    def apply(self, prediction):
        """Takes in a probe's effects on each build, and keeps the tree lines
        one build has and the other not."""
        self.applied.append(prediction)
        for ours, theirs, made, removed in (
                ("native", "win32", prediction.native_made, prediction.native_removed),
                ("win32", "native", prediction.win32_made, prediction.win32_removed)):
            other_made = getattr(prediction, theirs + "_made")
            other_removed = getattr(prediction, theirs + "_removed")
            for line in set(made) - set(other_made):
                (self.only[theirs].discard if line in self.only[theirs] else
                 self.only[ours].add)(line)
            for line in set(removed) - set(other_removed):
                (self.only[ours].discard if line in self.only[ours] else
                 self.only[theirs].add)(line)
        for build in ("native", "win32"):
            for line in getattr(prediction, build + "_made"):
                name = line[2 + len(WORK) + 1:]
                if name in self.removed[build]:
                    self.removed[build].discard(name)
                else:
                    self.made[build].add(name)
            for line in getattr(prediction, build + "_removed"):
                if line[2:].startswith(WORK + "/"):
                    name = line[2 + len(WORK) + 1:]
                    if name in self.made[build]:
                        self.made[build].discard(name)
                    else:
                        self.removed[build].add(name)


def make_world(rng, prefix):
    """A session's world from its seed: fixture lines within the session,
    the probes, the start-up folder and its kind, the locale."""
    lang = rng.choice(["utf-8"] * 6 + ["C", "POSIX"])
    # A folder the user may not read binds no one as root.
    start_kind = rng.choices(["plain", "stripped", "unnamable", "drive c", "unreadable"],
                             [12, 2, 1, 1, 0 if ROOT else 1])[0]
    chosen = rng.sample([item for item in sorted(ITEMS) if ROOT or item not in ROOT_ONLY],
                        rng.randint(2, 6))
    lines, probes = [], []
    for item in chosen:
        fixture_lines, item_probes = ITEMS[item]
        lines += [line.replace("PREFIX", prefix) for line in fixture_lines]
        picked = rng.sample(item_probes, rng.randint(1, len(item_probes)))
        probes += case_probes(rng, picked) if item == "case" else picked
    if rng.random() < 0.5:
        probes += high_byte_probes(rng)
    if rng.random() < 0.5:
        refused_lines, refused_probes = refused_name_probes(rng)
        lines += refused_lines
        probes += refused_probes
    rng.shuffle(probes)
    entries, links, attributes, modes = {}, {}, {}, {}
    for line in lines:
        kind, _, rest = line.partition(" ")
        if kind == "link":
            path, _, target = rest.partition(" -> ")
            links[path], entries[path] = target, "link"
            continue
        if kind in ("immutable", "append-only"):
            attributes[rest] = kind
            continue
        if kind == "mode":
            path, _, mode = rest.partition(" ")
            modes[path] = int(mode, 8)
            continue
        path = rest.rpartition(" ")[0] if kind == "f" else rest
        parts = path.split("/")
        for depth in range(1, len(parts)):
            entries.setdefault("/".join(parts[:depth]), "d")
        entries[path] = kind
    for plain in FIXTURE_ENTRIES:
        kind, _, rest = plain.partition(" ")
        entries[rest.rpartition(" ")[0] if kind == "f" else rest] = kind
    world = World(entries, lang, start_kind, held=["held"] if "held" in entries else [],
                  prefix=prefix)
    world.links, world.attributes, world.modes = links, attributes, modes
    world.fixture = [line.replace(" ", " %s/" % WORK, 1) for line in lines]
    world.probes = probes
    world.start = WORK
    if start_kind == "stripped":
        suffix = rng.choice(["...", " ", ". .", "....", "a."])
        world.fixture += ["d %s/x" % WORK, "f %s/x/inx 3" % WORK, "d %s/x/%s" % (WORK, suffix)]
        sibling = "x/a" if suffix == "a." else "x"
        if suffix == "a.":
            world.fixture += ["d %s/x/a" % WORK, "f %s/x/a/ina 5" % WORK]
        world.start = "%s/x/%s" % (WORK, suffix)
        world.stripped_start = "%s/%s" % (WORK, sibling)
    elif start_kind == "unnamable":
        part = rng.choice(["t\x01t", "s*s", "b\\c", "q?", "z.", "tab\tx"])
        world.fixture.append("d %s/%s" % (WORK, part))
        world.start = "%s/%s" % (WORK, part)
    elif start_kind == "drive c":
        world.start = os.path.join(prefix, "drive_c")
    elif start_kind == "unreadable":
        world.fixture += ["d %s/ur/in" % WORK, "mode %s/ur %o" % (WORK, rng.choice([0o333, 0o111]))]
        world.start = WORK + "/ur"
    return world



def lay_out_world(directory, world):
    """The world's entries on the disk: returns the paths whose attributes
    must be cleared before the tree can be removed."""
    special, fixed, moded, modes = [], [], [], []
    for line in world.fixture:
        kind, _, rest = line.partition(" ")
        path = fixture.raw_path(directory, rest)
        if kind == "fifo":
            os.mkfifo(path)
        elif kind in ("sock", "chr", "blk"):
            mode = {"sock": stat.S_IFSOCK, "chr": stat.S_IFCHR, "blk": stat.S_IFBLK}[kind]
            os.mknod(path, mode | 0o644, os.makedev(1, 3) if kind == "chr" else
                     os.makedev(7, 0) if kind == "blk" else 0)
        elif kind in ("immutable", "append-only"):
            special.append((path, "+i" if kind == "immutable" else "+a"))
        elif kind == "mode":
            moded.append(path.rpartition(b" ")[0])
            modes.append((moded[-1], int(rest.rpartition(" ")[2], 8)))
        else:
            fixed.append(line)
    fixture.lay_out(directory, fixed)
    for path, flag in special:
        subprocess.run(["chattr", flag, path], check=True)
    for path, mode in modes:
        os.chmod(path, mode)
    return [path for path, _ in special], moded


def clear_attributes(laid_out):
    """Undoes lay_out_world's attributes and modes, so that the tree can
    be read and removed."""
    attributed, moded = laid_out
    for path in attributed:
        subprocess.run(["chattr", "-i", "-a", path], check=False, capture_output=True)
    for path in moded:
        if os.path.isdir(path):  # the shell may have removed it
            os.chmod(path, 0o755)


def restricted_pieces(world):
    """Where Wine starts elsewhere than the native build, a session does
    only what may run in either place: it lists, and makes one name where
    that place is the session's own."""
    pieces = ["dir\n"]
    if world.start_kind == "stripped":
        pieces += ["mkdir\n", "probe\n", "dir\n"]
    elif world.start_kind == "drive c":
        pieces += ["rddir\n", ".\n", "rddir\n", "..\n", "mkdir\n", "windows\n"]
    return pieces + ["exit\n"]


def probe_pieces(world):
    pieces = []
    for command, typed in world.probes:
        pieces += [command + "\n", typed.replace("WORK", world.root) + "\n"]
    return pieces


# The texts of an output, in order.
TOKEN = re.compile(rb"(?P<prompt>%s|%s)|(?P<outcome>success\.\n|Error code = \d+\n)|"
                   rb"(?P<farewell>%s)|(?P<line>Directory :[^\n]*\n|[^\n]*\t\(\d+\)\n)|"
                   rb"(?P<other>[^\n]*\n|[^\n]+)" % (re.escape(MKDIR.encode()),
                                                    re.escape(RDDIR.encode()),
                                                    re.escape(FAREWELL.encode())))


def texts_of(output):
    """The output as (prompt, outcome) pairs, listings (sorted lines), the
    farewell and anything else, each outcome put beside its prompt: a
    success waits for the next flush point, an error does not."""
    found, waiting = [], []
    listing = None
    for match in TOKEN.finditer(output.replace(b"\r\n", b"\n")):
        kind, text = match.lastgroup, match.group()
        if kind == "line":
            if listing is None:
                listing = []
                found.append(["listing", listing])
            listing.append(text[:-1])
            continue
        listing = None
        if kind == "prompt":
            entry = ["command", text, None]
            found.append(entry)
            waiting.append(entry)
        elif kind == "outcome" and waiting:
            entry = waiting.pop(0)
            entry[2] = "success" if text.startswith(b"success") else int(text.split(b"= ")[1])
        else:
            found.append([kind, text])
    for entry in found:
        if entry[0] == "listing":
            entry[1] = sorted(entry[1])
    return found


def listed_name(line):
    if line.startswith(b"Directory :"):
        return line[len(b"Directory :"):].decode("latin-1"), "d", None
    name, _, size = line.rpartition(b"\t")
    return name.decode("latin-1"), "f", size


def predicted_listing(world, lines, rules):
    """The Windows build's listing, from the native build's, by the rules:
    less what the native build alone made or kept, more what Wine alone
    made or kept, each other entry as the listing rules show it."""
    only_native = [name for name in (world.made["native"] - world.made["win32"]) |
                   (world.removed["win32"] - world.removed["native"]) if "/" not in name]
    only_win32 = [name for name in (world.made["win32"] - world.made["native"]) |
                  (world.removed["native"] - world.removed["win32"]) if "/" not in name]
    shown = []
    listings = max(1, lines.count(b"Directory :."))  # the listings of one chunk, sorted together
    for line in lines:
        name, kind, size = listed_name(line)
        if kind == "d" and name in only_native:
            continue
        for rule in rules:
            if rule.listed is not None and name is not None:
                name = rule.listed(world, name, kind)
        if name is None:
            continue
        raw = name.encode("latin-1")
        shown.append(b"Directory :" + raw if kind == "d" else raw + b"\t" + size)
    shown += [b"Directory :" + differences.listed_by_wine(name.encode("latin-1"))
              for name in only_win32] * listings
    return sorted(shown)


def listing_of_folder(path):
    """What a listing of a folder on the disk shows, as the Windows build
    gives it: for a session whose Windows shell works elsewhere."""
    lines = [b"Directory :.", b"Directory :.."]
    for entry in os.scandir(os.fsencode(path)):
        if entry.is_dir(follow_symlinks=False):
            lines.append(b"Directory :" + entry.name)
        else:
            lines.append(entry.name + b"\t(%d)" % entry.stat(follow_symlinks=False).st_size)
    return sorted(lines)


def rule_for(world, command, typed, rules):
    for rule in rules:
        if rule.outcome is not None:
            prediction = rule.outcome(world, command, typed)
            if prediction is not None:
                return rule, prediction
    return None, None


def plain_prediction(world, command, typed, answer):
    """A probe no rule takes: the same answer, the same effect, on both."""
    effect = world.plain_effect(command, typed, answer)
    prediction = Prediction(answer, answer, **effect)
    prediction.win32_made = prediction.native_made
    prediction.win32_removed = prediction.native_removed
    return prediction


def start_rule(world, rules):
    for rule in rules:
        if rule.start is not None:
            where = rule.start(world)
            if where is not None:
                return rule, where
    return None, None


def run_session(target, seed, scratch, prefix):
    """The session's world and pieces; and its run: output after each piece,
    the step the shell ended at, its exit status, the tree it left, its
    whole output, and the listing of the folder it may have started in
    instead."""
    directory = tempfile.mkdtemp(prefix="diff-", dir=scratch)
    # A //?/ name holds the session's own folder: the pieces are made for it.
    world, pieces, probe_count = session_plan(seed, prefix, os.path.join(directory, WORK))
    fixture.lay_out(directory, FIXTURE)
    laid_out = lay_out_world(directory, world)
    target = rows.Target(target.build, target.command, dict(target.env), target.scratch_parent)
    target.env["LANG"] = "C.UTF-8" if world.lang == "utf-8" else world.lang
    elsewhere = listing_of_folder(os.path.join(directory, world.stripped_start)) \
        if world.stripped_start else None
    marks, ended_at = [], len(pieces)
    holder = None
    try:
        if world.held:
            holder = start_session(target, rows.Launch(cwd=WORK + "/held"),
                                                 directory, scratch)
            holder.wait_until_reading()
        with start_session(target, rows.Launch(cwd=world.start), directory,
                                         scratch) as session:
            for step, piece in enumerate(pieces):
                if not session.wait_until_reading():
                    ended_at = step
                    break
                marks.append(len(session.output))  # what came before this piece
                session.send(piece.encode("latin-1"))
            if session.input_write is not None and session.wait_until_reading():
                session.end_input()
            status, _ = session.finish()
        clear_attributes(laid_out)
        marks.append(len(session.output))
        answers = [normalised(session.output[start:end])
                   for start, end in zip(marks, marks[1:])]
        return dict(world=world, pieces=pieces, probes=probe_count,
                    run=(answers, ended_at, status, fixture.tree_of(directory), session.output,
                         elsewhere))
    finally:
        if holder is not None:
            holder.__exit__(None, None, None)
        clear_attributes(laid_out)
        shutil.rmtree(directory, ignore_errors=True)


def session_plan(seed, prefix, root):
    rng = random.Random(seed)
    world = make_world(rng, prefix)
    world.root = root
    if world.start_kind != "plain":
        return world, restricted_pieces(world), 0
    probes = probe_pieces(world)
    return world, probes + session_pieces(rng), len(world.probes)


def compare_session(targets, seed, scratch, rules):
    prefix = targets[1].env["WINEPREFIX"]
    native, win32 = (run_session(target, seed, scratch, prefix) for target in targets)
    return check(native, win32, rules)


def check(native, win32, rules):
    """The problems of a session: what the rules do not predict."""
    world, pieces, probe_count = native["world"], native["pieces"], native["probes"]
    native, win32 = native["run"], win32["run"]
    problems, used = [], set()
    native_texts, win32_texts = texts_of(native[4]), texts_of(win32[4])
    rule, where = start_rule(world, rules) if world.start_kind != "plain" else (None, None)
    if rule is not None:
        used.add(rule.key)
    commands = 0
    expected = []
    for entry in native_texts:
        if entry[0] == "command":
            entry = list(entry)
            if commands < probe_count:
                command, typed = world.probes[commands]
                typed = typed.replace("WORK", world.root)
                found, prediction = rule_for(world, command, typed, rules)
                if prediction is None:
                    prediction = plain_prediction(world, command, typed, entry[2])
                else:
                    used.add(found.key)
                    if entry[2] != prediction.native:
                        problems.append("probe %s %r: native gave %r, rule %r says %r"
                                        % (command, typed, entry[2], found.key,
                                           prediction.native))
                entry[2] = prediction.win32
                world.apply(prediction)
            elif world.start_kind == "drive c" and entry[2] is not None:
                typed = pieces[2 * commands + 2].strip()
                found, prediction = rule_for(world, "rddir" if entry[1] == RDDIR.encode()
                                             else "mkdir", typed, rules)
                if prediction is not None:
                    used.add(found.key)
                    entry[2] = prediction.win32
            commands += 1
        elif entry[0] == "listing":
            if where == DRIVE_C:
                pass  # the native build lists nothing it may not read: a finding
            elif where == WINDOWS_FOLDER:
                entry = ["listing", "a listing of C:\\windows"]
            elif where is not None:
                entry = ["listing", win32[5] if commands == 0 else sorted(
                    win32[5] + [b"Directory :probe"])]
            else:
                before = entry[1]
                entry = ["listing", predicted_listing(world, before, rules)]
                if entry[1] != sorted(before):
                    used.update(rule.key for rule in rules if rule.listed is not None)
        expected.append(entry)
    if where == DRIVE_C:  # the listing the native build could not give
        expected.insert(0, ["listing", "a listing of C:\\"])
    shown = [["listing", "a listing of C:\\windows"]
             if entry[0] == "listing" and b"Directory :system32" in entry[1] else
             ["listing", "a listing of C:\\"]
             if where == DRIVE_C and entry[0] == "listing" else entry
             for entry in win32_texts]
    if shown != expected:
        for step, (ours, theirs) in enumerate(zip(expected, shown)):
            if ours != theirs:
                if ours[0] == theirs[0] == "listing" and isinstance(ours[1], list):
                    ours, theirs = (["listing", sorted((collections.Counter(a) -
                                                        collections.Counter(b)).elements())]
                                    for a, b in ((ours[1], theirs[1]), (theirs[1], ours[1])))
                problems.append("text %d: predicted %r\n      win32     %r\n      probes %r"
                                % (step, ours, theirs, world.probes))
                break
        else:
            problems.append("texts: predicted %d, win32 wrote %d" % (len(expected), len(shown)))
    if not used and world.start_kind == "plain":
        for step, (ours, theirs) in enumerate(zip(native[0], win32[0])):
            if ours != theirs:
                problems.append("after piece %d %r:\n      native %r\n      win32  %r"
                                % (step, pieces[step], ours, theirs))
                break
    tree = (set(native[3]) - world.only["native"]) | world.only["win32"]
    if where not in (None, WINDOWS_FOLDER, DRIVE_C) and "d %s/probe" % world.start in tree:
        tree.discard("d %s/probe" % world.start)
        tree.add("d %s/probe" % where)
    if sorted(tree) != win32[3]:
        problems.append("tree: predicted %r, win32 %r"
                        % (sorted(set(tree) - set(win32[3])), sorted(set(win32[3]) - tree)))
    for label, index in (("ended after piece", 1), ("exit status", 2)):
        if native[index] != win32[index]:
            problems.append("%s: native %r, win32 %r" % (label, native[index], win32[index]))
    return pieces, problems, used


def main():
    sandbox.end_at_interrupt()
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True)
    parser.add_argument("--win32", required=True)
    parser.add_argument("--wine-prefix", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--sessions", type=int, default=100000)
    parser.add_argument("--without", action="append", default=[],
                        choices=sorted(differences.BY_KEY), help="a rule to leave out")
    arguments = parser.parse_args()
    if not os.path.isfile(arguments.win32):
        print("skipped: no Windows build at %r" % arguments.win32)
        return run.SKIPPED
    targets = (run.target_for("native", arguments.native, ""),
               run.target_for("win32", arguments.win32, arguments.wine_prefix))
    rules = [rule for rule in differences.RULES if rule.key not in arguments.without]
    met = set()

    deadline = time.monotonic() + arguments.seconds
    sessions = pieces_sent = 0
    any_differed = False
    workers = run.WORKERS
    with tempfile.TemporaryDirectory(prefix="tarnwick-diff-",
                                     dir=targets[1].scratch_parent) as scratch, \
            concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        seeds = iter(range(arguments.seed, arguments.seed + arguments.sessions))
        running = set()
        while True:
            while len(running) < workers and time.monotonic() < deadline:
                seed = next(seeds, None)
                if seed is None:
                    break
                future = pool.submit(compare_session, targets, seed, scratch, rules)
                future.seed = seed
                running.add(future)
            if not running:
                break
            done, running = concurrent.futures.wait(
                running, return_when=concurrent.futures.FIRST_COMPLETED)
            for future in done:
                pieces, problems, used = future.result()
                met |= used
                sessions += 1
                pieces_sent += len(pieces)
                if problems:
                    any_differed = True
                    print("FAIL session %d: %r" % (future.seed, pieces))
                    for problem in problems:
                        print("    " + problem)
    print("differential: %d sessions of %d pieces from seed %d; rules met: %s"
          % (sessions, pieces_sent, arguments.seed, ", ".join(sorted(met)) or "none"))
    return 1 if any_differed else 0


if __name__ == "__main__":
    sys.exit(main())
