"""The error numbers of docs/errors.tsv, the one list of them, by key, and
the number the stand-in gives for each errno (tests/errno_numbers.tsv), for
every script that must know them: each found by its key, never by the
words of its meaning, so that rewording a meaning changes no verdict."""

import os

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def fields(path):
    """The tab-separated fields of each line of the file that is not a comment."""
    with open(os.path.join(TOP, path), encoding="utf-8") as handle:
        return [line.rstrip("\n").split("\t") for line in handle
                if line.strip() and not line.startswith("#")]


def documented_errors():
    """{key: number}, in the list's order."""
    return {key: int(number) for number, key, *_ in fields("docs/errors.tsv")}


def errno_numbers():
    """[(errno, number)], in the stand-in's table's order; the errno "*" is
    every errno the list does not name."""
    numbers = documented_errors()
    return [(name, int(said) if said.isdigit() else numbers[said])
            for name, said in fields("tests/errno_numbers.tsv")]
