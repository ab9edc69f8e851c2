#!/usr/bin/env python3
"""Random sessions through both builds side by side: the same input in the
same fixture must give the same answer, step by step.

    differential.py --native build/native/tarnwick --win32 build/win32/tarnwick.exe
                    --wine-prefix DIR [--seed N] [--seconds S] [--sessions N]

Each session is a list of pieces of input (command lines in their prefix
forms, names at the prompts, chunks of several lines), each sent once the
shell waits, then the end of input. After every piece the two builds'
output is compared, CR LF read as LF and a listing's lines as a set; at the
end the trees left behind and the exit statuses. The differences the
README lists as intended (Windows' own name rules, control bytes among
them, a part of 256 to 260 bytes, Wine's faults) are left out of the names
by construction.

Prints each differing session with its seed, and how many sessions and
pieces it ran; exits 1 when any session differed.
"""

import argparse
import concurrent.futures
import os
import random
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixture
import rows
import session as shell_session
from start_session import start_session
import run
import sandbox

# The shell works four levels down in its own directory, so that a name
# climbing with ".." stays within the session (names have at most four parts).
WORK = "w/w/w/w"
FIXTURE = [entry.replace(" ", " %s/" % WORK, 1) for entry in
           ["d docs", "d full", "f full/x 1", "f notes.txt 900", "d empty"]]
# All in lower case: any line may end up read as a name, and Windows takes
# "DIR" and "dir" for one name (the spine table has the upper-case lines).
COMMANDS = ["mkdir", "mkdir foo", "rddir", "rddir x", "dir", "dirt", "dir x y", "directory",
            "hello", "", " dir", "mkdi", "exi"]
ENDINGS = ["exit", "exiting", "exit now"]
PLAIN = ["a", "b", "docs", "empty", "full", "notes.txt", "new", "zz"]
WORDS_THAT_ARE_COMMANDS = ["exit", "dirs", "rddir", "mkdir", "directory", "exitx"]


def long_name(rng):
    """A name near the 260-byte limit, in parts of at most 255 bytes."""
    total = rng.choice([250, 259, 260, 261, 262, 300])
    parts, length = [], 0
    while length < total:
        part = "q" * min(rng.randint(1, 255), total - length)
        parts.append(part)
        length += len(part) + 1
    return "/".join(parts)[:total].rstrip("/") or "q"


# Windows refuses every byte 0x01-0x1F in a name, and POSIX takes them, so
# a control byte goes only into a word that both refuse first for its
# length, should it be read as a name: any line may be.
CONTROL_BYTES = [chr(byte) for byte in range(1, 32) if chr(byte) not in "\t\n\v\f\r"]
# Lines end in LF, CR LF, or a CR alone, as some programs write them.
LINE_ENDS = ["\n", "\n", "\r\n", "\r"]


def word_with_control_byte(rng):
    text = "q" * rng.randint(261, 300)
    at = rng.randint(0, len(text))
    return text[:at] + rng.choice(CONTROL_BYTES) + text[at:]


def name(rng):
    kind = rng.random()
    if kind < 0.03:
        return word_with_control_byte(rng)
    if kind < 0.35:
        return rng.choice(PLAIN)
    if kind < 0.55:  # nested
        return "/".join(rng.choice(PLAIN) for _ in range(rng.randint(2, 3)))
    if kind < 0.75:  # dotted: "." and ".." parts and trailing separators
        parts = [rng.choice(PLAIN + [".", ".."]) for _ in range(rng.randint(1, 4))]
        return "/".join(parts) + rng.choice(["", "/", "//"])
    if kind < 0.85:
        return rng.choice(WORDS_THAT_ARE_COMMANDS)
    if kind < 0.92:
        return long_name(rng)
    return rng.choice(PLAIN) + " " + rng.choice(PLAIN)  # two words on one line


def session_pieces(rng):
    pieces = []

    def line(text):
        pieces.append(text + rng.choice(LINE_ENDS))

    for _ in range(rng.randint(3, 14)):
        command = rng.choice(COMMANDS)
        if rng.random() < 0.1:  # several lines in one chunk
            line(rng.choice(LINE_ENDS).join(rng.choice(COMMANDS + [name(rng)])
                                            for _ in range(rng.randint(2, 4))))
            continue
        line(command + word_with_control_byte(rng) if rng.random() < 0.1 else command)
        if command.startswith(("mkdir", "rddir")):
            line(name(rng))
            # A name may set off another command's prompt in the same pass.
            if rng.random() < 0.3:
                line(name(rng))
    if rng.random() < 0.5:
        line(rng.choice(ENDINGS))
    return pieces


def normalised(output):
    return shell_session.sort_listings(output.replace(b"\r\n", b"\n"))


def run_session(target, pieces, scratch):
    """Output after each piece, the step the shell ended at, its exit status
    and the tree it left."""
    directory = tempfile.mkdtemp(prefix="diff-", dir=scratch)
    fixture.lay_out(directory, FIXTURE)
    marks, ended_at = [], len(pieces)
    try:
        with start_session(target, rows.Launch(cwd=WORK), directory,
                                         scratch) as session:
            for step, piece in enumerate(pieces):
                if not session.wait_until_reading():
                    ended_at = step
                    break
                marks.append(len(session.output))  # what came before this piece
                session.send(piece.encode())
            if session.input_write is not None and session.wait_until_reading():
                session.end_input()
            status, _ = session.finish()
        marks.append(len(session.output))
        answers = [normalised(session.output[start:end])
                   for start, end in zip(marks, marks[1:])]
        return answers, ended_at, status, fixture.tree_of(directory)
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def compare_session(targets, seed, scratch):
    rng = random.Random(seed)
    pieces = session_pieces(rng)
    native, win32 = (run_session(target, pieces, scratch) for target in targets)
    problems = []
    for step, (ours, theirs) in enumerate(zip(native[0], win32[0])):
        if ours != theirs:
            problems.append("after piece %d %r:\n      native %r\n      win32  %r"
                            % (step, pieces[step], ours, theirs))
            break
    for label, index in (("ended after piece", 1), ("exit status", 2), ("tree", 3)):
        if native[index] != win32[index]:
            problems.append("%s: native %r, win32 %r" % (label, native[index], win32[index]))
    return pieces, problems


def main():
    sandbox.end_at_interrupt()
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True)
    parser.add_argument("--win32", required=True)
    parser.add_argument("--wine-prefix", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--sessions", type=int, default=100000)
    arguments = parser.parse_args()
    if not os.path.isfile(arguments.win32):
        print("skipped: no Windows build at %r" % arguments.win32)
        return run.SKIPPED
    targets = (run.target_for("native", arguments.native, ""),
               run.target_for("win32", arguments.win32, arguments.wine_prefix))

    deadline = time.monotonic() + arguments.seconds
    sessions = pieces_sent = 0
    any_differed = False
    workers = run.WORKERS
    with tempfile.TemporaryDirectory(prefix="tarnwick-diff-",
                                     dir=targets[1].scratch_parent) as scratch, \
            concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        seeds = iter(range(arguments.seed, arguments.seed + arguments.sessions))
        running = set()
        while True:
            while len(running) < workers and time.monotonic() < deadline:
                seed = next(seeds, None)
                if seed is None:
                    break
                future = pool.submit(compare_session, targets, seed, scratch)
                future.seed = seed
                running.add(future)
            if not running:
                break
            done, running = concurrent.futures.wait(
                running, return_when=concurrent.futures.FIRST_COMPLETED)
            for future in done:
                pieces, problems = future.result()
                sessions += 1
                pieces_sent += len(pieces)
                if problems:
                    any_differed = True
                    print("FAIL session %d: %r" % (future.seed, pieces))
                    for problem in problems:
                        print("    " + problem)
    print("differential: %d sessions of %d pieces from seed %d"
          % (sessions, pieces_sent, arguments.seed))
    return 1 if any_differed else 0


if __name__ == "__main__":
    sys.exit(main())
