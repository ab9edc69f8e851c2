#!/usr/bin/env python3
"""Every call the POSIX stand-in's objects import is either sent to the
world below it by the linker (the --wrap list of tests/CMakeLists.txt) or
named there as one the world need not answer: a system call nobody wraps
would run for real in every fuzz run, silently.

    check_wrapped_calls.py --wrapped 'read;write;...' --allowed 'strlen;...' OBJECT...
"""

import argparse
import subprocess
import sys

# What the compiler adds of its own: C++ names (mangled) and the sanitizers'
# and the fuzzer's instrumentation.
COMPILER_OWN = ("_Z", "__asan_", "__ubsan_", "__sanitizer_", "__sancov_", "__start___sancov_",
                "__stop___sancov_")


def symbols(path, *option):
    listed = subprocess.run(["nm", "--format=just-symbols", *option, path], check=True,
                            capture_output=True, text=True).stdout
    return set(listed.split())


def source_of(path):
    """src/platform/posix/NAME.cpp for CMake's object of that file."""
    at = path.find("src/platform/")
    return path[at:-len(".o")] if at >= 0 and path.endswith(".o") else path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wrapped", required=True)
    parser.add_argument("--allowed", required=True)
    parser.add_argument("objects", nargs="+")
    arguments = parser.parse_args()
    wrapped = set(arguments.wrapped.split(";"))
    allowed = set(arguments.allowed.split(";"))
    objects = [path for argument in arguments.objects for path in argument.split(";") if path]
    defined = set().union(*(symbols(path, "--defined-only") for path in objects))
    problems = []
    for path in objects:
        for name in sorted(symbols(path, "--undefined-only") - defined):
            if name.startswith(COMPILER_OWN) or name in wrapped or name in allowed:
                continue
            problems.append("FAIL %s imports %s, which the --wrap list of tests/CMakeLists.txt "
                            "does not send to the world below the stand-in "
                            "(tests/fuzz_syscalls/kernel.cpp), nor names as allowed"
                            % (source_of(path), name))
    for problem in problems:
        print(problem)
    if not problems:
        print("every call of the stand-in's %d objects is wrapped or allowed" % len(objects))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
