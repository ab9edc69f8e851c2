#!/usr/bin/env python3
"""The zip's NOTICE.txt carries the notice of every runtime part that the
static .exe holds, as its linker's map names them: for each part of the
mingw-w64 runtime, the licence that Debian's copyright file gives the
source file it was built from (read from the part's debugging data), with
its text and copyright lines where the licence has them; for each of GCC's
runtime libraries, its name and the GCC Runtime Library Exception. A part
from anywhere else fails until its notice is worked out here.

    exe_notices.py LINK_MAP NOTICE
"""

import fnmatch
import os
import re
import subprocess
import sys

MINGW_LIBRARIES = "/usr/i686-w64-mingw32/lib/"
GCC_LIBRARIES = "/usr/lib/gcc/i686-w64-mingw32/"
MINGW_COPYRIGHT = "/usr/share/doc/mingw-w64-common/copyright"
GCC_COPYRIGHT = "/usr/share/doc/gcc-mingw-w64-base/copyright"
# Where the exception starts and ends in GCC's copyright file.
EXCEPTION = ("GCC RUNTIME LIBRARY EXCEPTION",
             "copyleft requirements of the license of GCC.")


def linked_parts(map_path):
    """{archive or object: set of members} of what the link took in; an
    object given whole has itself as its one member."""
    with open(map_path, encoding="utf-8", errors="replace") as handle:
        text = handle.read()
    parts = {}
    members = text.split("Archive member included to satisfy reference by file (symbol)\n", 1)
    if len(members) == 2:
        for line in members[1].split("\n\n", 1)[0].split("\n"):
            found = re.match(r"^(\S+\.a)\((.+)\)$", line)
            if found:
                parts.setdefault(os.path.normpath(found.group(1)), set()).add(found.group(2))
    for line in text.split("\n"):
        if line.startswith("LOAD ") and line.endswith(".o"):
            path = os.path.normpath(line.split()[1])
            parts[path] = {os.path.basename(path)}
    return parts


def source_files(path):
    """{member: set of source files} from the compile units' names; two
    members of one name give both their sources."""
    dump = subprocess.run(["i686-w64-mingw32-objdump", "--dwarf=info", path],
                          capture_output=True, text=True, check=False).stdout
    sources, member, in_unit = {}, os.path.basename(path), False
    for line in dump.split("\n"):
        header = re.match(r"^(\S+):\s+file format", line)
        if header:
            member = os.path.basename(header.group(1))
        elif "DW_TAG_compile_unit" in line:
            in_unit = True
        elif in_unit and "DW_AT_name" in line:
            name = line.split()[-1]
            sources.setdefault(member, set()).add(name[2:] if name.startswith("./") else name)
            in_unit = False
    return sources


def copyright_stanzas(path):
    """The stanzas of a machine-readable copyright file, each a dict of
    its fields, a field's continuation lines kept."""
    stanzas, fields, key = [], {}, None
    with open(path, encoding="utf-8") as handle:
        for line in handle.read().split("\n") + [""]:
            if not line.strip():
                if fields:
                    stanzas.append(fields)
                fields, key = {}, None
            elif line[0] in " \t" and key:
                fields[key] += "\n" + line
            else:
                key, _, value = line.partition(":")
                fields[key] = value.strip()
    return stanzas


def flattened(text):
    """Text with its layout gone: the copyright format's " ." paragraph
    marks, line ends, CR and runs of blanks are all one blank."""
    return " ".join(word for word in text.split() if word != ".")


def mingw_notices(source, stanzas):
    """(licence, [texts the notice must hold]) for one source file: the
    last Files stanza that matches it decides, as the format says."""
    chosen = None
    for stanza in stanzas:
        if "Files" in stanza and any(fnmatch.fnmatchcase(source, pattern)
                                     for pattern in stanza["Files"].split()):
            chosen = stanza
    name, _, text = chosen["License"].partition("\n")
    if not text:
        text = next((s["License"].partition("\n")[2] for s in stanzas
                     if "Files" not in s and s.get("License", "").split("\n")[0] == name), "")
    if name == "public-domain":
        return name, ["public domain"]
    holders = [flattened(line) for line in chosen["Copyright"].split("\n")]
    return name, holders + ([flattened(text)] if text else [])


def gcc_exception():
    with open(GCC_COPYRIGHT, encoding="utf-8") as handle:
        text = flattened(handle.read())
    start = text.index(EXCEPTION[0])
    return text[start:text.index(EXCEPTION[1], start) + len(EXCEPTION[1])]


def main():
    parts = linked_parts(sys.argv[1])
    with open(sys.argv[2], encoding="utf-8") as handle:
        notice = flattened(handle.read())
    stanzas = copyright_stanzas(MINGW_COPYRIGHT)
    needed = {}  # what must be in the notice: why
    unknown = []
    for path, members in sorted(parts.items()):
        if not os.path.isabs(path):
            continue  # Tarnwick's own objects
        if path.startswith(GCC_LIBRARIES):
            library = os.path.splitext(os.path.basename(path))[0]
            needed[library] = path
            needed[gcc_exception()] = path
        elif path.startswith(MINGW_LIBRARIES):
            sources = source_files(path)
            for member in members:
                # An import library's stubs carry no debugging data; they
                # are the project's, under its licence for all files.
                for source in sources.get(member, {"*"}):
                    licence, texts = mingw_notices(source, stanzas)
                    for text in texts:
                        needed.setdefault(text, "%s(%s), %s: %s" % (path, member, source, licence))
        else:
            unknown.append(path)
            print("FAIL no notice is known for %s (members %s)" % (path, sorted(members)))
    missing = [(text, why) for text, why in needed.items() if text not in notice]
    for text, why in missing:
        print("FAIL NOTICE.txt lacks, for %s:\n  %s" % (why, text[:160]))
    return 1 if missing or unknown else 0


if __name__ == "__main__":
    sys.exit(main())
