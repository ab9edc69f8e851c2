#!/usr/bin/env python3
"""Prints the version a Windows program's version resource gives: its
FileVersion and ProductVersion strings and the numbers of its fixed file
information, which must all agree.

    exe_version.py tarnwick.exe
"""

import struct
import sys

FIXED_FILE_INFO = struct.pack("<I", 0xFEEF04BD)


def version_string(data, key):
    """The UTF-16 string value that follows key in the resource."""
    marker = key.encode("utf-16-le") + b"\0\0"
    at = data.find(marker)
    if at < 0:
        return None
    at += len(marker)
    at += (-at) % 4  # values are aligned to 32 bits
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def fixed_versions(data):
    at = data.find(FIXED_FILE_INFO)
    if at < 0:
        return None
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", data, at + 8)
    as_text = lambda ms, ls: "%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16)
    return as_text(file_ms, file_ls), as_text(product_ms, product_ls)


def main():
    with open(sys.argv[1], "rb") as handle:
        data = handle.read()
    found = [version_string(data, "FileVersion"), version_string(data, "ProductVersion")]
    found += list(fixed_versions(data) or [None, None])
    if None in found or len(set(found)) != 1:
        print("version resource missing or inconsistent: %r" % found)
        return 1
    print(found[0])
    return 0


if __name__ == "__main__":
    sys.exit(main())
