#!/usr/bin/env python3
"""Checks the resources of a Windows program as Windows reads them: the
manifest as type 24 (RT_MANIFEST), id 1, well-formed, asking to run as the
invoker and naming the versions of Windows it supports; and the version
resource (type 16), whose FileVersion and ProductVersion strings and fixed
file information must all give the expected version. Prints what is wrong
and exits 1, or prints nothing.

    exe_resources.py tarnwick.exe 1.0.0
"""

import sys
import xml.etree.ElementTree as ElementTree

import pefile

RT_MANIFEST = 24
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"


def resources(exe):
    """{(type, id): bytes} for every resource with a numeric type and id."""
    found = {}
    for kind in exe.DIRECTORY_ENTRY_RESOURCE.entries:
        for entry in kind.directory.entries:
            for language in entry.directory.entries:
                data = language.data.struct
                found[(kind.id, entry.id)] = exe.get_data(data.OffsetToData, data.Size)
    return found


def manifest_problems(exe):
    found = resources(exe)
    if (RT_MANIFEST, 1) not in found:
        return ["no manifest of type 24, id 1; resources: %r" % sorted(found, key=str)]
    try:
        root = ElementTree.fromstring(found[(RT_MANIFEST, 1)])
    except ElementTree.ParseError as error:
        return ["the manifest is not well-formed XML: %s" % error]
    problems = []
    levels = [element.get("level") for element in root.iter(ASM_V3 + "requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        problems.append("the manifest's execution level is %r, not asInvoker" % levels)
    if not list(root.iter(COMPATIBILITY + "supportedOS")):
        problems.append("the manifest names no supportedOS")
    return problems


def versions(exe):
    """The versions the version resource gives, as "1.0.0": its two strings,
    then the fixed file and product versions."""
    strings = {}
    for info in getattr(exe, "FileInfo", [[]])[0]:
        for table in getattr(info, "StringTable", []):
            strings.update(table.entries)
    found = [strings.get(key, b"").decode() for key in (b"FileVersion", b"ProductVersion")]
    for fixed in getattr(exe, "VS_FIXEDFILEINFO", [])[:1]:
        for most, least in ((fixed.FileVersionMS, fixed.FileVersionLS),
                            (fixed.ProductVersionMS, fixed.ProductVersionLS)):
            found.append("%d.%d.%d" % (most >> 16, most & 0xFFFF, least >> 16))
    return found


def main():
    exe = pefile.PE(sys.argv[1])
    problems = manifest_problems(exe)
    found = versions(exe)
    if found != [sys.argv[2]] * 4:
        problems.append("the version resource gives %r, not %s four times" % (found, sys.argv[2]))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
