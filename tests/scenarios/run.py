#!/usr/bin/env python3
"""Runs one table of scenario rows against one build of the shell.

    run.py --build native --binary build/native/tarnwick --table spine
    run.py --build win32 --binary build/win32/tarnwick.exe --wine-prefix DIR --table spine

A table is a file NAME_rows.py beside this one. Prints a line per row and
closes with "N passed, N failed"; exits 1 when a row fails, and 77 (skipped)
when the table has no row for the build or the build is not there.
"""

import argparse
import concurrent.futures
import glob
import importlib
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import harness  # noqa: E402

SKIPPED = 77
TABLES = sorted(os.path.basename(path)[:-len("_rows.py")]
                for path in glob.glob(os.path.join(HERE, "*_rows.py")))


def target_for(build, binary, wine_prefix):
    binary = os.path.abspath(binary)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):  # for the sanitizer build
        if name in os.environ:
            env[name] = os.environ[name]
    if build != "win32":
        return harness.Target(build, [binary], env)
    env.update({
        "WINEPREFIX": os.path.abspath(wine_prefix),
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
        "HOME": os.environ.get("HOME", "/root"),
    })
    return harness.Target("win32", ["wine", binary], env)


def rows_for(table, build, only):
    """The rows of the table that run on the build: the fake platform's rows
    (those with a script) on the fake build only."""
    rows = importlib.import_module(table + "_rows").ROWS
    if build == "fake":
        return [r for r in rows if r.fake and only in r.name]
    return [r for r in rows if not r.fake and build in r.builds and only in r.name]


def run_safely(target, row, scratch):
    try:
        return harness.run_row(target, row, scratch)
    except Exception as error:  # a broken row fails alone, with its reason
        return ["the row could not run: %r" % error]


def run_rows(target, rows):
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
    return failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", choices=("native", "win32", "fake"), required=True)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--table", choices=TABLES, required=True)
    parser.add_argument("--wine-prefix", default="")
    parser.add_argument("--only", default="", help="run the rows whose name holds this")
    arguments = parser.parse_args()

    if not os.path.isfile(arguments.binary):
        print("skipped: no %s build at %r (build it first)" % (arguments.build, arguments.binary))
        return SKIPPED
    rows = rows_for(arguments.table, arguments.build, arguments.only)
    if not rows:
        print("skipped: the %s table has no row for the %s build"
              % (arguments.table, arguments.build))
        return SKIPPED
    target = target_for(arguments.build, arguments.binary, arguments.wine_prefix)
    failed = run_rows(target, rows)
    print("%s: %d passed, %d failed" % (arguments.build, len(rows) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
