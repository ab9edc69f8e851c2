#!/usr/bin/env python3
"""Checks the resource table of a Windows program as Windows reads it: the
manifest as type 24 (RT_MANIFEST), id 1, well-formed, asking to run as the
invoker and naming the versions of Windows it supports; and a version
resource, type 16. Prints what is wrong and exits 1, or prints nothing.

    exe_resources.py tarnwick.exe
"""

import sys
import xml.etree.ElementTree as ElementTree

import pefile

RT_VERSION = 16
RT_MANIFEST = 24
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"


def resources(path):
    """{(type, id): bytes} for every resource with a numeric type and id."""
    exe = pefile.PE(path)
    found = {}
    for kind in exe.DIRECTORY_ENTRY_RESOURCE.entries:
        for entry in kind.directory.entries:
            for language in entry.directory.entries:
                data = language.data.struct
                found[(kind.id, entry.id)] = exe.get_data(data.OffsetToData, data.Size)
    return found


def manifest_problems(text):
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        return ["the manifest is not well-formed XML: %s" % error]
    problems = []
    levels = [element.get("level") for element in root.iter(ASM_V3 + "requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        problems.append("the manifest's execution level is %r, not asInvoker" % levels)
    if not list(root.iter(COMPATIBILITY + "supportedOS")):
        problems.append("the manifest names no supportedOS")
    return problems


def main():
    found = resources(sys.argv[1])
    problems = []
    if (RT_MANIFEST, 1) not in found:
        problems.append("no manifest of type 24, id 1; resources: %r" % sorted(found, key=str))
    else:
        problems += manifest_problems(found[(RT_MANIFEST, 1)])
    if not any(kind == RT_VERSION for kind, _ in found):
        problems.append("no version resource (type 16)")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
