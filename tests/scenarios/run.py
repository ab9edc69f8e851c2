#!/usr/bin/env python3
"""Runs one table of scenario rows against one build of the shell.

    run.py --build native --binary build/native/tarnwick --table spine
    run.py --build win32 --binary build/win32/tarnwick.exe --wine-prefix DIR --table spine

A table is a file NAME_rows.py beside this one. Prints each row that fails,
with what was wrong, and exits 1 then; exits 77 (skipped) when the table has
no row for the build or the build is not there, and 2 when --only matches
no row. CTest does the counting.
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
sys.dont_write_bytecode = True  # nothing of a run's is left in the source tree
import harness
import rows
import sandbox

SKIPPED = 77
# How many rows (or sessions) run side by side, in every runner: no more
# than the cores this process may run on.
WORKERS = min(4, len(os.sched_getaffinity(0)))
TABLES = sorted(os.path.basename(path)[:-len("_rows.py")]
                for path in glob.glob(os.path.join(HERE, "*_rows.py")))
# The tables a dynamic program (the sanitizer build) cannot run: injected
# faults are counted from the start of a static program, and a dynamic
# one's loader makes calls of its own first; and a sanitizer's runtime
# needs descriptors of its own, which the limits leave it none of.
STATIC_ONLY = ("injected", "limits")


def wine_environment(prefix):
    """The environment wine.env gives every Wine run in prefix, as
    wine_prefix.sh reads it too."""
    with open(os.path.join(HERE, "wine.env")) as handle:
        lines = [line.strip() for line in handle]
    env = dict(line.split("=", 1) for line in lines if line and not line.startswith("#"))
    env = {name: value.replace("$WINEPREFIX", prefix) for name, value in env.items()}
    env["WINEPREFIX"] = prefix
    return env


def target_for(build, binary, wine_prefix):
    binary = os.path.abspath(binary)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):  # for the sanitizer build
        if name in os.environ:
            env[name] = os.environ[name]
    if build != "win32":
        return rows.Target(build, [binary], env)
    prefix = os.path.abspath(wine_prefix)
    env.update(wine_environment(prefix))
    scratch_parent = os.path.join(prefix, "scratch")
    os.makedirs(scratch_parent, exist_ok=True)
    return rows.Target("win32", ["wine", binary], env, scratch_parent)


def rows_for(table, build, only=""):
    rows = importlib.import_module(table + "_rows").ROWS
    return [r for r in rows if build in r.builds and only in r.name]


def list_tables():
    """Prints TABLE.BUILD for each table and each build it has rows for."""
    for table in TABLES:
        for build in ("native", "win32", "fake"):
            if rows_for(table, build):
                print("%s.%s" % (table, build))


def list_rows_needing_root():
    """Prints TABLE: ROW (why) for each row only root can lay out."""
    for table in TABLES:
        for row in importlib.import_module(table + "_rows").ROWS:
            if row.launch.needs_root:
                print("%s: %s (%s)" % (table, row.name, row.launch.needs_root))


def run_safely(target, row, scratch):
    try:
        return harness.run_row(target, row, scratch)
    except Exception as error:  # a broken row fails alone, with its reason
        return ["the row could not run: %r" % error]


def run_rows(target, rows, first_failure=False):
    """Runs the rows, a few at a time; prints each failing row with its
    problems, and returns whether any failed. With first_failure, the rows
    not yet started are left out once one has failed."""
    any_failed = False
    with tempfile.TemporaryDirectory(prefix="tarnwick-", dir=target.scratch_parent) as scratch:
        with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
            results = pool.map(lambda r: (r, run_safely(target, r, scratch)), rows)
            for row, problems in results:
                if problems:
                    print("FAIL " + row.name, flush=True)
                    for problem in problems:
                        print("    " + problem)
                any_failed = any_failed or bool(problems)
                if any_failed and first_failure:
                    pool.shutdown(wait=False, cancel_futures=True)
                    break
    return any_failed


def main():
    sandbox.end_at_interrupt()
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", action="store_true",
                        help="print TABLE.BUILD for every table and build with rows")
    parser.add_argument("--static-only", action="store_true",
                        help="print the tables only a static program can run")
    parser.add_argument("--needs-root", action="store_true",
                        help="print the rows only root can lay out, with why")
    parser.add_argument("--build", choices=("native", "win32", "fake"))
    parser.add_argument("--binary")
    parser.add_argument("--table", choices=TABLES)
    parser.add_argument("--wine-prefix", default="")
    parser.add_argument("--only", default="", help="run the rows whose name holds this")
    parser.add_argument("--first-failure", action="store_true",
                        help="stop at the first row that fails (for scripts/mutate)")
    arguments = parser.parse_args()
    if arguments.list:
        list_tables()
        return 0
    if arguments.static_only:
        print("\n".join(STATIC_ONLY))
        return 0
    if arguments.needs_root:
        list_rows_needing_root()
        return 0
    if not (arguments.build and arguments.binary and arguments.table):
        parser.error("--build, --binary and --table are needed")

    if not os.path.isfile(arguments.binary):
        print("skipped: no %s build at %r (build it first)" % (arguments.build, arguments.binary))
        return SKIPPED
    rows = rows_for(arguments.table, arguments.build, arguments.only)
    if not rows and arguments.only and rows_for(arguments.table, arguments.build):
        # A mistyped filter is the caller's error, not a table with nothing to run.
        print("--only %r matches no row of the %s table for the %s build"
              % (arguments.only, arguments.table, arguments.build))
        return 2
    if not rows:
        print("skipped: the %s table has no row for the %s build"
              % (arguments.table, arguments.build))
        return SKIPPED
    if os.geteuid() != 0:
        for row in rows:
            if row.launch.needs_root:
                print("skipped, as only root can make its case (%s): %s"
                      % (row.launch.needs_root, row.name))
        rows = [row for row in rows if not row.launch.needs_root]
        if not rows:
            return SKIPPED
    target = target_for(arguments.build, arguments.binary, arguments.wine_prefix)
    return 1 if run_rows(target, rows, arguments.first_failure) else 0


if __name__ == "__main__":
    sys.exit(main())
