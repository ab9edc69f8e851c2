#!/usr/bin/env python3
"""Runs one table of scenario rows against one build of the shell.

    run.py --build native --binary build/native/tarnwick --table spine
    run.py --build win32 --binary build/win32/tarnwick.exe --wine-prefix DIR --table spine

Prints a line per row and closes with "N passed, N failed"; exits 1 when a
row fails.
"""

import argparse
import concurrent.futures
import importlib
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

TABLES = ("spine", "listing", "directories", "terminal", "faults")


def target_for(arguments):
    binary = os.path.abspath(arguments.binary)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):  # for the sanitizer build
        if name in os.environ:
            env[name] = os.environ[name]
    if arguments.build != "win32":
        return harness.Target(arguments.build, [binary], env)
    env.update({
        "WINEPREFIX": os.path.abspath(arguments.wine_prefix),
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
        "HOME": os.environ.get("HOME", "/root"),
    })
    return harness.Target("win32", ["wine", binary], env)


def run_safely(target, row, scratch):
    try:
        return harness.run_row(target, row, scratch)
    except Exception as error:  # a broken row fails alone, with its reason
        return ["the row could not run: %r" % error]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", choices=("native", "win32", "fake"), required=True)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--table", choices=TABLES, required=True)
    parser.add_argument("--wine-prefix", default="")
    parser.add_argument("--only", default="", help="run the rows whose name holds this")
    arguments = parser.parse_args()

    target = target_for(arguments)
    table = importlib.import_module(arguments.table + "_rows").ROWS
    build_key = "native" if arguments.build == "fake" else arguments.build
    rows = [r for r in table
            if (bool(r.fake) == (arguments.build == "fake"))
            and (arguments.build == "fake" or build_key in r.builds)
            and arguments.only in r.name]

    failed = 0
    with tempfile.TemporaryDirectory(prefix="tarnwick-") as scratch:
        workers = min(4, os.cpu_count() or 1)
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
            results = pool.map(lambda r: (r, run_safely(target, r, scratch)), rows)
            for row, problems in results:
                print(("FAIL " if problems else "ok   ") + row.name, flush=True)
                for problem in problems:
                    print("    " + problem)
                failed += bool(problems)
    print("%s: %d passed, %d failed" % (arguments.build, len(rows) - failed, failed))
    return 1 if failed or not rows else 0


if __name__ == "__main__":
    sys.exit(main())
