"""A row's fixture on the disk, and the tree a run leaves behind."""

import os
import stat
import subprocess


def raw_path(directory, name):
    return os.path.join(os.fsencode(directory), name.encode("latin-1"))


def lay_out(directory, fixture):
    """Makes the fixture's entries: "d PATH", "f PATH SIZE", "link PATH ->
    TARGET", "fifo PATH" and "socket PATH". "locked PATH" (entries unchangeable) and "unreadable PATH" are
    returned as (kind, path), for lock and unlock."""
    locks = []
    for line in fixture:
        kind, _, rest = line.partition(" ")
        if kind == "d":
            os.makedirs(raw_path(directory, rest), exist_ok=True)
        elif kind == "f":
            path, _, size = rest.rpartition(" ")
            with open(raw_path(directory, path), "wb") as handle:
                handle.truncate(int(size))
        elif kind == "link":
            path, _, target = rest.partition(" -> ")
            os.symlink(target.encode("latin-1"), raw_path(directory, path))
        elif kind == "fifo":
            os.mkfifo(raw_path(directory, rest))
        elif kind == "socket":  # a socket's node, which no one listens on
            os.mknod(raw_path(directory, rest), stat.S_IFSOCK | 0o644)
        elif kind in ("locked", "unreadable"):
            locks.append((kind, raw_path(directory, rest)))
        else:
            raise ValueError("unknown fixture entry " + line)
    return locks


def lock(locks):
    # An unreadable directory may be entered, and neither read nor written,
    # by every user but root: its owner too, who runs the shell when the
    # tests do not run as root.
    for kind, path in locks:
        os.chmod(path, 0o555 if kind == "locked" else 0o111)
        if kind == "locked" and os.geteuid() == 0:  # root ignores the mode; chattr stops even root
            subprocess.run(["chattr", "+i", path], check=True)


def unlock(locks):
    """Undoes lock, so that the tree can be read and removed."""
    for kind, path in locks:
        if not os.path.isdir(path):
            continue
        if kind == "locked" and os.geteuid() == 0:
            subprocess.run(["chattr", "-i", path], check=False)
        os.chmod(path, 0o755)


def tree_of(directory):
    found = []
    top = os.fsencode(directory)
    for root, dirs, files in os.walk(top):
        for name in dirs + files:
            path = os.path.join(root, name)
            kind = "link" if os.path.islink(path) else "d" if name in dirs else "f"
            found.append(kind + " " + os.path.relpath(path, top).decode("latin-1"))
    return sorted(found)
