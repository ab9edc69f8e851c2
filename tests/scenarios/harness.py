"""Runs one row of a scenario table as a user would run the shell, and
checks the output, the exit status and the tree it leaves behind."""

import os
import re
import shutil
import tempfile

from fixture import lay_out, lock, tree_of, unlock
from rows import Do, Send, expected, line_ends
from session import Session, screen_of


LISTING_LINE = re.compile(rb"(Directory :.*|.*\t\(\d+\))\r?\n")


def sort_listings(output):
    """The output with each run of listing lines sorted: the order of a
    listing is the file system's, and ext4's differs from machine to machine."""
    lines, run, result = output.splitlines(True), [], []
    for line in lines + [None]:
        if line is not None and LISTING_LINE.fullmatch(line):
            run.append(line)
            continue
        result.extend(sorted(run))
        run = []
        if line is not None:
            result.append(line)
    return b"".join(result)


# ---- one row ---------------------------------------------------------------

def compare(label, expected_value, actual, problems):
    if expected_value != actual:
        problems.append("%s:\n      expected %r\n      actual   %r"
                        % (label, expected_value, actual))


def compare_output(session, label, expected_output, problems):
    if expected_output is None:
        return
    actual = session.output
    if session.on_console:
        compare(label + " (the screen)", screen_of(expected_output), screen_of(actual),
                problems)
    elif session.row.listing_order == "any":
        compare(label + " (listing lines in any order)", sort_listings(expected_output),
                sort_listings(actual), problems)
    else:
        compare(label, expected_output, actual, problems)


def run_steps(session, problems):
    row_, build = session.row, session.target.build
    for step in row_.steps:
        if isinstance(step, Send):
            if not session.send(step.data):
                problems.append("the shell ended before it was sent %r" % step.data)
                return
        elif isinstance(step, Do):
            session.wait_until_reading()
            step.action(session)
        else:
            session.wait_until_reading()
            if session.on_console:  # a console may still be drawing
                session.wait_for_screen(line_ends(row_, build, step.text))
            compare_output(session, "shown while waiting", line_ends(row_, build, step.text),
                           problems)
    if session.input_write is not None and session.wait_until_reading():
        session.end_input()


def check_outcome(session, directory, locks, fixture_tree, problems):
    row_, build = session.row, session.target.build
    status, errors = session.finish()
    compare_output(session, "output", expected(row_, build, "output"), problems)
    compare("exit status", expected(row_, build, "status"), status, problems)
    if row_.stderr is not None:
        compare("standard error", row_.stderr, errors, problems)
    unlock(locks)
    tree = expected(row_, build, "tree")
    compare("tree", sorted(tree) if tree is not None else fixture_tree, tree_of(directory),
            problems)
    if row_.check is not None:
        problems.extend(row_.check(directory))


def run_row(target, row_, scratch):
    """Returns a list of problems; empty when the row passes."""
    directory = tempfile.mkdtemp(prefix="row-", dir=scratch)
    problems = []
    if row_.unprivileged:  # the unprivileged user must reach its directory
        os.chmod(scratch, 0o711)
        os.chmod(directory, 0o711)
    locks = []
    try:
        locks = lay_out(directory, row_.fixture)
        fixture_tree = tree_of(directory)  # what "tree unchanged" means
        lock(locks)
        session = Session(target, row_, directory, scratch)
        try:
            run_steps(session, problems)
            # Seen as it was when the steps went wrong, before the end.
            console_state = session.console_state() if problems and session.on_console else []
            check_outcome(session, directory, locks, fixture_tree, problems)
            if problems and session.on_console:
                problems.extend(console_state or session.console_state())
        except TimeoutError as error:
            problems.append(str(error))
            if session.on_console:
                problems.extend(session.console_state())
        finally:
            session.close()
    finally:
        unlock(locks)
        shutil.rmtree(directory, ignore_errors=True)
    return problems
