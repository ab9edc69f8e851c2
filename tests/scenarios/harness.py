"""Runs one row of a scenario table as a user would run the shell, and
checks the output, the exit status and the tree it leaves behind."""

import os
import shutil
import stat
import tempfile

from fixture import lay_out, lock, tree_of, unlock
from rows import Meanwhile, SendInput, expected, line_ends, mismatch
from session import RunawayOutput
from start_session import start_session


def compare(label, expected_value, actual, problems):
    if expected_value != actual:
        problems.append(mismatch(label, expected_value, actual))


def run_steps(session, row_, build, problems):
    if row_.launch.driver:  # the driver reads its whole input, and waits itself
        os.write(session.input_write, b"".join(step.data for step in row_.steps
                                               if isinstance(step, SendInput)))
        session.end_input()
        return
    for step in row_.steps:
        if isinstance(step, SendInput):
            if not session.send(step.data):
                problems.append("the shell ended before it was sent %r" % step.data)
                return
        elif isinstance(step, Meanwhile):
            session.wait_until_reading()
            step.action(session)
        else:
            session.shows("shown while waiting", line_ends(row_, build, step.text),
                          row_.listing_order, problems)
    if session.input_write is not None and session.wait_until_reading():
        session.end_input()


def open_to_owner(directory):
    """Lets the runner read, enter and empty every directory of the row's
    tree that the row closed, as root may whatever the mode: so the tree is
    read, and removed, alike whoever runs the tests."""
    if os.geteuid() == 0:
        return

    def open_up(path):
        try:
            mode = os.lstat(path).st_mode
        except FileNotFoundError:  # a row may remove its own directory
            return
        if stat.S_ISDIR(mode) and mode & 0o700 != 0o700:
            os.chmod(path, mode | 0o700)

    top = os.fsencode(directory)
    open_up(top)
    # os.walk looks into a directory only after giving its name: opened by then.
    for root, dirs, _ in os.walk(top):
        for name in dirs:
            open_up(os.path.join(root, name))


def check_outcome(session, row_, build, directory, locks, fixture_tree, problems):
    status, errors = session.finish()
    output = expected(row_, build, "output")
    if output is not None:
        session.compare("output", output, row_.listing_order, problems)
    compare("exit status", expected(row_, build, "status"), status, problems)
    if row_.stderr is not None:
        compare("standard error", row_.stderr, errors, problems)
    unlock(locks)
    open_to_owner(directory)
    tree = expected(row_, build, "tree")
    compare("tree", sorted(tree) if tree is not None else fixture_tree, tree_of(directory),
            problems)
    if row_.check is not None:
        problems.extend(row_.check(directory))


def run_row(target, row_, scratch):
    """Returns a list of problems; empty when the row passes."""
    directory = tempfile.mkdtemp(prefix="row-", dir=scratch)
    build = target.build
    problems = []
    if row_.launch.unprivileged:  # the unprivileged user must reach its directory
        os.chmod(scratch, 0o711)
        os.chmod(directory, 0o711)
    locks = []
    try:
        locks = lay_out(directory, row_.fixture)
        fixture_tree = tree_of(directory)  # what "tree unchanged" means
        lock(locks)
        with start_session(target, row_.launch, directory, scratch) as session:
            try:
                run_steps(session, row_, build, problems)
                # Seen as it was when the steps went wrong, before the end.
                seen = session.explain() if problems else []
                check_outcome(session, row_, build, directory, locks, fixture_tree, problems)
                if problems:
                    problems.extend(seen or session.explain())
            except (TimeoutError, RunawayOutput) as error:
                problems.append(str(error))
                problems.extend(session.explain())
    finally:
        unlock(locks)
        open_to_owner(directory)
        shutil.rmtree(directory, ignore_errors=True)
    return problems
