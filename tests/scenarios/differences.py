"""Every kept difference between the two builds, as a rule: when it
applies, what each build gives, whether it is Windows' own name rule or
Wine's, and the rows that show it. docs/DIFFERENCES.md has one line per
rule, named by its key (tests/docs/check_documents.py checks the two
against each other), and the differential (differential.py) uses the rules
to tell what the Windows build gives where the native build gave its
answer: a difference no rule predicts is a finding.

A rule may predict three things, each a function of what the differential
knows of a session (its World: the entries laid out, the start-up folder,
the locale, what each build made or removed so far):
  outcome(world, command, name): a Prediction of mkdir's or rddir's answer
      on each build for that name, and what each then made or removed, or
      None where the rule does not apply;
  listed(world, name, kind): how the Windows build lists an entry the
      native build lists as name: the name it shows, or None for an entry
      it leaves out, or the name unchanged where the rule does not apply;
  start(world): where the Windows build works when started in the
      world's start-up folder: a path within the session, WINDOWS_FOLDER,
      or None where the rule does not apply.
"""

import dataclasses

# Where a rule is kept: Windows' own name rules; Wine's answers that differ
# from the POSIX build's but are Wine's reading of the situation; Wine
# plainly misbehaving (the user of the Windows build under Wine is warned).
WINDOWS, WINE, WINE_FAULT, AGREED, TERMINAL, SIGNALS = (
    "windows", "wine", "wine fault", "agreed", "terminal", "signals")

WINDOWS_FOLDER = "C:\\windows"
DRIVE_C = "C:\\"
FORBIDDEN = '*?"<>|'
CONTROL = "".join(chr(byte) for byte in range(1, 32))
# Short names Wine gives long ones, as measured: its own hash, which a rule
# only looks up.
SHORT_NAMES = {"AVER~NBY": "averylongdirectoryname"}
DEVICES = ("con", "nul", "aux", "prn", "conin$", "conout$") + tuple(
    "%s%d" % (kind, n) for kind in ("com", "lpt") for n in range(1, 10))


@dataclasses.dataclass
class Prediction:
    native: object  # "success" or an error number
    win32: object
    # Tree lines ("d PATH", the path within the session) each build adds
    # or removes.
    native_made: tuple = ()
    win32_made: tuple = ()
    native_removed: tuple = ()
    win32_removed: tuple = ()


@dataclasses.dataclass
class Rule:
    key: str
    kind: str
    rows: tuple  # ("table", "row name") pairs; empty where no row can
    outcome: object = None
    listed: object = None
    start: object = None


def same_name(name):
    return name


# Names as Windows takes them.

def last_part(name):
    return name.replace("\\", "/").rstrip("/").rpartition("/")[2]


def stripped(part):
    """A part as Windows stores it: without its trailing dots and blanks."""
    return part.rstrip(". ")


def device_of(name):
    """The device a last part names, if any: its stem before a dot, in any
    case."""
    stem = stripped(last_part(name)).partition(".")[0].rstrip(" ").lower()
    return stem if stem in DEVICES else None


def code_page_1252(raw):
    """The characters Wine reads bytes 0x80-0xFF as; the five bytes 1252
    leaves out stand for the control characters of their own number."""
    return "".join(chr(byte) if byte < 0x80 or byte in (0x81, 0x8D, 0x8F, 0x90, 0x9D)
                   else bytes([byte]).decode("cp1252") for byte in raw)


def utf8_on_disk(name):
    """The bytes Wine stores for a name typed in bytes 0x80-0xFF."""
    return code_page_1252(name.encode("latin-1")).encode("utf-8")


def cut_on_disk(part):
    """What Wine makes of a part whose UTF-8 passes 255 bytes: it converts
    into a room of 256 bytes, stopping before a character that does not fit,
    and refuses a result that fills the room (None); a shorter result is
    used, cut, as the name."""
    stored = code_page_1252(part.encode("latin-1"))
    room, cut = 256, ""
    for character in stored:
        if len((cut + character).encode("utf-8")) > room:
            break
        cut += character
    encoded = cut.encode("utf-8")
    return None if len(encoded) >= room else encoded


def listed_by_wine(stored):
    """How Wine lists a name stored in UTF-8 (or in no encoding): in code
    page 1252, with ? for what it cannot show."""
    shown = b""
    for character in stored.decode("utf-8", errors="replace"):
        if ord(character) in (0x81, 0x8D, 0x8F, 0x90, 0x9D):
            shown += bytes([ord(character)])
        else:
            shown += character.encode("cp1252", errors="replace")
    return shown


def in_work(world, name):
    return "d " + world.work_path(name)


def tree_name(raw):
    return raw.decode("latin-1")


# The outcomes.

def special_file(world, command, name):
    kind = world.kind(name)
    if command != "rddir" or kind not in ("fifo", "sock", "chr", "blk"):
        return None
    # A device under the rows' sandbox lies on a file system mounted without
    # devices: Wine, which opens it to remove it, is refused (5); where
    # devices may be opened it gives 6, as for a FIFO.
    return Prediction(267, {"fifo": 6, "sock": 433, "chr": 5, "blk": 5}[kind])


def parent_not_enterable(world, command, name):
    """In a folder the user may read but not enter, Wine finds a name in
    its listing (mkdir: 183) and acts on nothing; in one the user may enter
    and write but not read, it finds a name that is there, and for one
    that is not, looks through the listing and is refused."""
    parent, _, _ = name.rstrip("/").rpartition("/")
    mode = world.binding_mode(parent)
    # The runner owns the world, so the owner's bits count; as measured:
    # read but not entered (6, 4), or entered and written but not read (3).
    if mode is None or mode & 0o700 not in (0o600, 0o400, 0o300):
        return None
    there = world.kind(name, "win32") is not None
    if mode & 0o400:
        if command == "mkdir":
            return Prediction(5, 183 if there else 5)
        return Prediction(5, 5 if there else 2)
    native = world.plain_outcome(command, name)
    win32 = world.plain_outcome(command, name, "win32") if there else 5
    return Prediction(native, win32, **world.plain_effect(command, name, native),
                      **world.plain_effect(command, name, win32, "win32"))


def directory_not_readable(world, command, name):
    """rddir of a directory the user may not read: Wine opens it to remove
    it, and is refused."""
    mode = world.binding_mode(name.rstrip("/"))
    if command != "rddir" or mode is None or mode & 0o400:
        return None
    native = world.plain_outcome(command, name)
    return Prediction(native, 5, **world.plain_effect(command, name, native))


def removal_refused(world, command, name):
    """The kernel refuses the removal (an immutable directory, or one in an
    immutable or append-only parent): Wine says success for an empty one,
    and 145 for one with entries, and removes nothing."""
    if command != "rddir" or world.kind(name) != "d" or not world.refused(name):
        return None
    return Prediction(5, 145 if world.has_entries(name) else "success")


def followed_link(world, command, name):
    """rddir of a link to a directory: the POSIX build removes no link
    (267, or 123 with a trailing /); Wine removes the directory it points
    to, or answers for it."""
    plain = name.rstrip("/")
    if command != "rddir" or world.kind(plain) != "link" or \
            world.link_kind(plain) not in ("d", "system"):
        return None
    native = 123 if name.endswith("/") else 267
    target = world.link_target(plain)
    if target is None or world.is_start(target):
        return Prediction(native, 32)
    if world.removed_by_wine(target):
        # Wine removed it before: the link dangles.
        return Prediction(native, 123 if name.endswith("/") else 2)
    if world.has_entries_at(target):
        return Prediction(native, 145)
    return Prediction(native, "success", win32_removed=("d " + target,))


def dangling_link(world, command, name):
    plain = name.rstrip("/")
    if command != "rddir" or world.kind(plain) != "link" or world.link_kind(plain) != "none":
        return None
    if name.endswith("/"):
        return Prediction(123, 123)  # both read the trailing / as a file's
    return Prediction(267, 2)


def link_loop(world, command, name):
    plain = name.rstrip("/")
    if command != "rddir" or world.kind(plain) != "link" or world.link_kind(plain) != "loop":
        return None
    return Prediction(123 if name.endswith("/") else 267, 1921)


def held_directory(world, command, name):
    if command != "rddir" or name not in world.held:
        return None
    return Prediction("success", 32, native_removed=(in_work(world, name),))


def device_name(world, command, name):
    device = device_of(name)
    if device is None or "/" in name.rstrip("/") or "\\" in name:
        return None
    native = world.plain_outcome(command, name)
    if device in ("con", "conin$", "conout$"):
        win32 = 6
    elif device == "nul":
        win32 = "success" if command == "mkdir" else 6
    else:
        # Wine's prefix names the serial and parallel ports' devices, which
        # the rows' sandbox does not have.
        win32 = 2
    return Prediction(native, win32, **world.plain_effect(command, name, native))


def three_dots_part(world, command, name):
    parts = name.replace("\\", "/").split("/")
    if "..." not in parts[:-1]:
        return None
    if parts[0] == "..." and world.kind("...") == "d":
        native = world.plain_outcome(command, name)
        return Prediction(native, 123, **world.plain_effect(command, name, native))
    return Prediction(3, 123)


def local_device_path(world, command, name):
    if not name.startswith("//?/"):
        return None
    native_name = name[3:]
    within = world.within_work(name[len("//?/Z:"):])
    if within is None:
        return None
    # The POSIX build reads "//" as the root, where there is no "?".
    del native_name
    win32 = world.plain_outcome(command, within, "win32")
    return Prediction(3, win32, **world.plain_effect(command, within, win32, "win32"))


def drive_letter_alone(world, command, name):
    # Any byte before the colon is a drive to Wine: "-:" and "::x" too.
    if len(name) < 2 or name[1] != ":" or name[0] in "/\\" or name[0].lower() == "z":
        return None
    native = world.plain_outcome(command, name)
    win32 = 3 if name[2:] == "" else 2
    return Prediction(native, win32, **world.plain_effect(command, name, native))


def refused_characters(characters):
    """Windows refuses a name holding any of these, in any part: 123,
    whatever is there."""
    def outcome(world, command, name):
        within = name[4:] if name.startswith("//?/") else name
        if not any(character in within for character in characters):
            return None
        native = world.plain_outcome(command, name)
        return Prediction(native, 123, **world.plain_effect(command, name, native))
    return outcome


def case(world, command, name):
    """Windows finds a name in any case: the entry Wine works on is the one
    stored, in its own case. Once the rule took a name, the two builds may
    see it differently in every case, and it takes the name from then on."""
    if not name.isascii() or name.startswith("/"):
        return None
    plain = name.rstrip("/")
    stored = world.stored_name(plain, "win32")
    if stored == plain and plain.lower() not in world.case_folded:
        return None
    world.case_folded.add(plain.lower())
    native = world.plain_outcome(command, name)
    win32 = world.plain_outcome(command, stored, "win32")
    return Prediction(native, win32, **world.plain_effect(command, name, native),
                      **world.plain_effect(command, stored, win32, "win32"))


def short_name(world, command, name):
    """A long name's short name names it too, as a name or on the way."""
    first, _, rest = name.partition("/")
    long = SHORT_NAMES.get(first.upper())
    if long is None or world.kind(long, "win32") is None:
        return None
    windows_name = long + "/" + rest if rest else long
    native = world.plain_outcome(command, name)
    win32 = world.plain_outcome(command, windows_name, "win32")
    return Prediction(native, win32, **world.plain_effect(command, name, native),
                      **world.plain_effect(command, windows_name, win32, "win32"))


def network_path(world, command, name):
    """A leading // (but //?/): a network path to Windows, which Wine does
    not find (3); the root to the POSIX build."""
    if not name.startswith("//") or name.startswith("//?/"):
        return None
    within = world.within_work("/" + name.lstrip("/"))
    if within is None:  # //server/share: no such folder at the root
        return Prediction(3, 3)
    native = world.plain_outcome(command, within)
    return Prediction(native, 3, **world.plain_effect(command, within, native))


def long_part(world, command, name):
    """A part of 256 bytes or more in a name within 260 bytes: the POSIX
    build says 206 once it finds the part's parent; Wine says the part is
    not found, as a name (2) or on the way (3)."""
    parts = name.rstrip("/").split("/")
    long = [at for at, part in enumerate(parts) if len(part) >= 256]
    if len(name) > 260 or not long:
        return None
    parent = "/".join(parts[:long[0]])
    if parent and world.kind(parent) != "d":
        return Prediction(3, 3)
    return Prediction(206, 2 if long[0] == len(parts) - 1 else 3)


def colon(world, command, name):
    """A colon but after the first byte (a drive): an ordinary byte on
    both, as Wine takes it."""
    if ":" not in name[2:] and not name.startswith(":"):
        return None
    answer = world.plain_outcome(command, name)
    effect = world.plain_effect(command, name, answer)
    return Prediction(answer, answer, **effect,
                      **world.plain_effect(command, name, answer, "win32"))


def trailing_dots_and_blanks(world, command, name):
    part = last_part(name)
    if "/" in name.rstrip("/") or "\\" in name or stripped(part) == part or not stripped(part):
        return None
    if device_of(name):
        return None
    native = world.plain_outcome(command, name)
    win32 = world.plain_outcome(command, stripped(part), "win32")
    return Prediction(native, win32, **world.plain_effect(command, name, native),
                      **world.plain_effect(command, stripped(part), win32, "win32"))


def dots_only(world, command, name):
    if not name or set(name) != {"."} or len(name) < 3:
        return None
    native = world.plain_outcome(command, name)
    win32 = 183 if command == "mkdir" else 32
    return Prediction(native, win32, **world.plain_effect(command, name, native))


def backslash(world, command, name):
    if "\\" not in name:
        return None
    native = world.plain_outcome(command, name)
    windows_name = name.replace("\\", "/")
    first, _, rest = windows_name.partition("/")
    if rest.strip("/"):
        if world.kind(first, "win32") is None:
            return Prediction(native, 3, **world.plain_effect(command, name, native))
        return None  # deeper names are not among the differential's
    win32 = world.plain_outcome(command, first, "win32")
    if command == "rddir" and win32 == 267 and windows_name.endswith("/"):
        win32 = 123
    return Prediction(native, win32, **world.plain_effect(command, name, native),
                      **world.plain_effect(command, first, win32, "win32"))


def high_bytes(world, command, name):
    """A name of bytes 0x80-0xFF: Wine reads it in code page 1252 and looks
    for it, or makes it, in UTF-8; one whose UTF-8 passes 255 bytes it
    cuts, or refuses."""
    if max(name.encode("latin-1"), default=0) < 0x80 or "/" in name or world.lang != "utf-8":
        return None
    native = world.plain_outcome(command, name)
    effects = world.plain_effect(command, name, native)
    stored = utf8_on_disk(name)
    if len(stored) > 255:
        stored = cut_on_disk(name)
        if stored is None:
            return Prediction(native, 2, **effects)
    on_disk = tree_name(stored)
    win32 = world.plain_outcome(command, on_disk, "win32")
    return Prediction(native, win32, **effects,
                      **world.plain_effect(command, on_disk, win32, "win32"))


def high_bytes_in_code_page(world, command, name):
    if len(utf8_on_disk(name)) > 255:
        return None
    return high_bytes(world, command, name)


def high_bytes_past_255(world, command, name):
    if len(utf8_on_disk(name)) <= 255:
        return None
    return high_bytes(world, command, name)


def high_bytes_in_c_locale(world, command, name):
    if world.lang == "utf-8" or max(name.encode("latin-1"), default=0) < 0x80:
        return None
    native = world.plain_outcome(command, name)
    return Prediction(native, 2, **world.plain_effect(command, name, native))


# The listings.

def hidden_links(world, name, kind):
    """Links to /dev, /proc, /sys or the Wine prefix, dangling links and
    loops: Wine leaves them out."""
    if world.kind(name) == "link" and (world.link_kind(name) in ("system", "none", "loop") or
                                       world.removed_by_wine(world.link_target(name))):
        return None
    return name


def ansi_listing(world, name, kind):
    """Names another program wrote, in UTF-8 or in no encoding, shown in
    code page 1252, ? for what it cannot show."""
    raw = name.encode("latin-1")
    if max(raw, default=0) < 0x80 or world.lang != "utf-8":
        return name
    return listed_by_wine(raw).decode("latin-1")


def c_locale_listing(world, name, kind):
    raw = name.encode("latin-1")
    if world.lang == "utf-8" or max(raw, default=0) < 0x80:
        return name
    return bytes(byte & 0x7F for byte in raw).decode("latin-1")


def root_of_drive(world, name, kind):
    if world.start_kind == "drive c" and name in (".", ".."):
        return None
    return name


def drive_c_parent(world, command, name):
    if world.start_kind != "drive c" or command != "rddir" or name != "..":
        return None
    return Prediction(145, 32)


# Where the Windows build starts.

def stripped_start(world):
    if world.start_kind != "stripped":
        return None
    return world.stripped_start


def unnamable_start(world):
    if world.start_kind != "unnamable":
        return None
    return WINDOWS_FOLDER


def unreadable_start(world):
    """Started where the user may not read (for whom the mode binds):
    Wine works in the prefix's C:\\."""
    if world.start_kind != "unreadable":
        return None
    return DRIVE_C


D = "directories_rows"
L = "listing_rows"
F = "faults_rows"
S = "spine_rows"
T = "terminal_rows"

RULES = [
    # Windows' own name rules.
    Rule("line ends", WINDOWS, ()),
    Rule("backslash", WINDOWS, (
        (D, "a backslash is an ordinary byte of a POSIX name and a separator on Windows"),
        (D, "rddir of a file named with a trailing backslash: 267 on POSIX, 2 on Windows")),
        outcome=backslash),
    Rule("forbidden characters", WINDOWS, (
        (D, "Windows' forbidden characters are ordinary bytes of a POSIX name"),
        (D, "a double quote is an ordinary byte of the name")),
        outcome=refused_characters(FORBIDDEN)),
    Rule("control bytes", WINDOWS, (
        (D, "control bytes in a piped name: bytes of the name on POSIX, refused on Windows"),
        (F, "0x1A is an ordinary byte of a POSIX name")),
        outcome=refused_characters(CONTROL)),
    Rule("case", WINDOWS, (
        (D, "upper and lower case make two names on POSIX and one on Windows"),),
        outcome=case),
    Rule("trailing dots and blanks", WINDOWS, (
        (D, "a trailing dot is kept on POSIX and dropped on Windows"),
        (D, "trailing blanks and dots are kept on POSIX and dropped on Windows")),
        outcome=trailing_dots_and_blanks),
    Rule("dots only", WINDOWS, (
        (D, "a name of dots only is a new name on POSIX and the current directory on Windows"),),
        outcome=dots_only),
    Rule("three dots part", WINDOWS, (
        (D, "a part of three dots on the way: 3 on POSIX, 123 on Windows"),),
        outcome=three_dots_part),
    Rule("device names", WINDOWS, (
        (D, "device names are ordinary names on POSIX and devices on Windows"),
        (D, "more device names: ordinary names on POSIX, devices under Wine")),
        outcome=device_name),
    Rule("drive letter", WINDOWS, (
        (D, "a drive letter: an ordinary name on POSIX, the current drive's directory on Windows"),
        (D, "an unknown drive: an ordinary name on POSIX, 2 on Windows"),
        (D, "a drive letter alone, or a digit for one: ordinary names on POSIX")),
        outcome=drive_letter_alone),
    Rule("network path", WINDOWS, (
        (D, "a leading // is the root on POSIX and a network path on Windows"),),
        outcome=network_path),
    Rule("local device path", WINDOWS, (
        (D, "a //?/ path: 3 on POSIX, the named directory on Windows"),),
        outcome=local_device_path),
    Rule("short names", WINDOWS, (
        (D, "a short 8.3 name on Windows, an unknown name on POSIX"),),
        outcome=short_name),
    Rule("code page", WINDOWS, (
        (D, "bytes 0x80-0xFF in a name are kept"),
        (T, "an accented name typed at a console in its own code page"),
        (T, "an accented name typed at a console set to the ANSI code page")),
        outcome=high_bytes_in_code_page),
    Rule("names in UTF-8", WINDOWS, (
        (L, "names without a dot, and bytes 0x80-0xFF, are listed byte for byte"),
        (L, "names another program made in UTF-8, or in no encoding, are listed byte for byte")),
        listed=ansi_listing),
    Rule("line feed", WINDOWS, ()),
    Rule("end of input", WINDOWS, (
        (T, "Ctrl+D at the mkdir prompt ends the run as exit does"),)),
    Rule("error numbers", WINDOWS, ()),
    # The file system and the terminal.
    Rule("listing order", TERMINAL, (
        (L, "on Windows the search gives . and .. first, then names in order"),)),
    Rule("Ctrl+S", TERMINAL, (
        (T, "Ctrl+S holds the output until Ctrl+Q"),
        (T, "Ctrl+S and Ctrl+Q on Wine's console: bytes of the line, which is no command"))),
    Rule("tab echo", TERMINAL, (
        (T, "Enter alone does not end the wait; blanks and tabs before the name are skipped"),)),
    Rule("Ctrl+Z", TERMINAL, ()),
    Rule("Ctrl+C", TERMINAL, ()),
    # Wine plainly misbehaving.
    Rule("start in a stripped name", WINE_FAULT, (
        (D, "started in a folder whose name ends in dots, beside the name without them"),),
        start=stripped_start),
    Rule("start in a name Windows cannot take", WINE_FAULT, (
        (D, "started in a folder whose name holds a control byte: Wine in C:\\windows"),),
        start=unnamable_start),
    Rule("start in a removed directory", WINE_FAULT, (
        (F, "started in a directory removed before it started: POSIX lists nothing, Wine the root"),
        (F, "mkdir in a current directory removed under the shell"))),
    Rule("start where the user may not read", WINE_FAULT, (
        (F, "mkdir in a current directory the shell may not read or write: Error code = 5"),
        (L, "a listing of a directory the shell cannot read prints nothing, and it goes on")),
        start=unreadable_start),
    Rule("removal refused", WINE_FAULT, (
        (D, "rddir in a parent without write permission: Error code = 5"),
        (D, "rddir where the kernel refuses: 5 on POSIX; Wine says success, or 145"),
        (F, "rddir empty on a read-only file system: Error code = 5"),
        (D, "rddir of another user's directory in a sticky folder: Error code = 5")),
        outcome=removal_refused),
    Rule("high bytes past 255", WINE_FAULT, (
        (D, "names of bytes 0x80-0xFF past 255 bytes in UTF-8: made whole on POSIX"),),
        outcome=high_bytes_past_255),
    Rule("locale", WINE_FAULT, (),
        outcome=high_bytes_in_c_locale, listed=c_locale_listing),
    # Where Wine is not Windows.
    Rule("busy mount point", WINE, (
        ("injected_rows", "rddir of an empty directory that is busy: Error code = 170"),)),
    Rule("directory not readable", WINE, (
        (D, "rddir of a directory with entries that the shell may not read: Error code = 145"),
        (D, "rddir of an empty directory that the shell may not read: success")),
        outcome=directory_not_readable),
    Rule("parent not enterable", WINE, (
        (D, "mkdir in a folder the shell may read but not enter: Error code = 5"),
        (D, "mkdir in a folder the shell may enter and write but not read: success")),
        outcome=parent_not_enterable),
    Rule("removed current directory", WINE, (
        (F, "mkdir in a current directory removed under the shell"),
        (F, "rddir . in a current directory removed under the shell: 32 on POSIX, 2 under Wine"),
        ("drivers_rows", "mkdir . in a directory removed under the shell: 183 on POSIX, "
         "made again under Wine"))),
    Rule("renamed current directory", WINE, (
        (F, "mkdir in a current directory renamed under the shell: made in it, by its new name"),)),
    Rule("link to a directory", WINE, (
        (D, "rddir of a symbolic link to a directory: Error code = 267"),
        (D, "rddir of a symbolic link to a directory, with a trailing /: 123 on POSIX; "
            "Wine removes the target"),
        (D, "rddir of a link to the current directory: 267 on POSIX, 32 under Wine")),
        outcome=followed_link),
    Rule("dangling link", WINE, (
        (L, "a dangling symbolic link shows as an empty file"),
        (D, "rddir of a dangling symbolic link: Error code = 267")),
        outcome=dangling_link),
    Rule("under a dangling link", WINE, (
        (D, "mkdir under a dangling symbolic link: 3 on POSIX, 2 under Wine"),
        (D, "rddir under a dangling symbolic link: 3 on POSIX, 2 under Wine"))),
    Rule("link loop", WINE, (
        (L, "a loop of symbolic links shows as two empty files"),
        (D, "rddir of a link in a loop of symbolic links: 267 on POSIX, 1921 under Wine"),
        (D, "rddir of a link in a loop of symbolic links, with a trailing /: 123 on POSIX, "
            "1921 under Wine")),
        outcome=link_loop),
    Rule("hidden entries", WINE, (
        (L, "dir at the root of the file system lists no . or .."),
        (L, "links to /dev, /proc and /sys are listed on POSIX, and left out under Wine")),
        listed=hidden_links),
    Rule("special files", WINE, (
        (D, "rddir of special files: 267 on POSIX; under Wine 6 and 433"),),
        outcome=special_file),
    Rule("held by another shell", WINE, (
        (D, "rddir of another running shell's current directory: removed on POSIX, 32 under "
            "Wine"),),
        outcome=held_directory),
    Rule("root of drive C", WINE, (),
        listed=root_of_drive, outcome=drive_c_parent),
    Rule("part of 256 to 260 bytes", WINE, (
        (D, "mkdir a part of 256 bytes: Error code = 206"),
        (D, "rddir a part of 256 bytes: Error code = 206")),
        outcome=long_part),
    Rule("colon", WINE, (
        (D, "a colon inside a name is an ordinary byte on POSIX, and under Wine"),),
        outcome=colon),
    Rule("dev null", WINE, (
        (D, "rddir /dev/null: 267 on POSIX, 6 under Wine"),)),
    # Where the POSIX build follows Wine, and both builds agree: no
    # difference, and so nothing to predict.
    Rule("missing or closed parent", AGREED, (
        (D, "mkdir /proc/x: Error code = 2"), (D, "mkdir a missing parent: Error code = 3"))),
    Rule("MAX_PATH", AGREED, ((D, "mkdir a name of 261 bytes: Error code = 206"),)),
    Rule("dot parts", AGREED, (
        (D, "mkdir m/../z: success"), (D, "rddir m/. with no m: Error code = 2"))),
    Rule("trailing slash", AGREED, (
        (D, "rddir e/: success"), (D, "rddir x/ with no x: Error code = 2"))),
    Rule("root of the file system", AGREED, (
        (L, "dir at the root of the file system lists no . or .."),)),
    Rule("escape sequences", AGREED, (
        (L, "names holding a terminal's escape sequences or a CR are listed byte for byte"),)),
    # Signals and the ends of a run.
    Rule("SIGINT", SIGNALS, (
        (F, "SIGINT with a success pending: the shell ends by the signal, and the success is "
            "lost"),)),
    Rule("SIGUSR1", SIGNALS, (
        (F, "SIGUSR1 with a success pending: killed on POSIX, ignored under Wine"),)),
    Rule("SIGQUIT", SIGNALS, (
        (F, "SIGQUIT under Wine: status 0, a pending success lost"),)),
    Rule("SIGTRAP, SIGABRT and SIGSEGV", SIGNALS, ()),
    Rule("terminal closed", SIGNALS, (
        (T, "the terminal closed under the shell, with no SIGHUP: status 0"),)),
    Rule("no standard handles", SIGNALS, (
        (S, "with no standard handles at all: no output, status 6 (under Wine 0)"),)),
    Rule("file-size limit", SIGNALS, (
        (F, "output to a file past the file-size limit"),)),
]

BY_KEY = {rule.key: rule for rule in RULES}
