#!/usr/bin/env python3
"""Plants faults in the shell one at a time and fuzzes each from the corpus.

For each fault below: the fault is written into a scratch copy of the
source (never into the tree this script is in), the fuzz target that must
find it is built there (fuzz_shell, or for the stand-in's own faults
fuzz_syscalls), and the fuzzer runs from its committed corpus for at most SECONDS
(90 by default). Prints one Markdown table row per fault: whether the
fuzzer found it, after how many seconds and executions. The scratch copy
is removed at the end, also when the run is interrupted.

    tests/fuzz/plant_faults.py [--seconds 90] [--only WORD] [--from-empty]

With --from-empty the fuzzer starts from nothing instead of the corpus.

Needs clang and the asan preset's tools. Fails when a fault's text is not
found in its file (the code moved: the fault must be written again), or
when the unplanted target fails its own corpus.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# (what, file, text, planted text): the text must occur exactly once.
FAULTS = [
    ("the command read one byte short", "src/standard_input.cpp",
     "command_buffer_size - 1, &byte_count", "command_buffer_size - 2, &byte_count"),
    ("the input stream's buffer one byte short", "src/stream_buffers.cpp",
     "input_buffer, _IOFBF, sizeof input_buffer)", "input_buffer, _IOFBF, sizeof input_buffer - 1)"),
    ("the input stream untied from the output", "src/stream_buffers.cpp",
     "std::cin.tie(&std::cout);", "std::cin.tie(nullptr);"),
    ("main ending the process with the pending text lost", "src/main.cpp",
     "return command_loop(input_handle, output_handle);",
     "ExitProcess(command_loop(input_handle, output_handle));"),
    ("a directory recognised only by the exact attribute", "src/commands/list_directory.cpp",
     "(find_data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0",
     "find_data.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY"),
    ("a wrong error constant: ERROR_ALREADY_EXISTS 182", "src/platform/posix/win32_errors.h",
     "#define ERROR_ALREADY_EXISTS 183", "#define ERROR_ALREADY_EXISTS 182"),
    ("a wrong error constant: ERROR_BUSY 171", "src/platform/posix/win32_errors.h",
     "#define ERROR_BUSY 170", "#define ERROR_BUSY 171"),
    ("a search not closed", "src/commands/list_directory.cpp",
     "  FindClose(search);\n", ""),
    ("a search used after it failed to start", "src/commands/list_directory.cpp",
     "  if (search == INVALID_HANDLE_VALUE) return;\n", ""),
    ("success. flushed at once", "src/commands/make_and_remove.cpp",
     'std::cout << "success.\\n";', 'std::cout << "success." << std::endl;'),
    ("a command matched anywhere in its line", "src/command_loop.cpp",
     "return std::strncmp(text, word, std::strlen(word)) == 0;",
     "return std::strstr(text, word) != nullptr;"),
    ("the farewell one byte short", "src/command_loop.cpp",
     "sizeof farewell - 1", "sizeof farewell - 2"),
    ("the rest of a long word kept for the next name", "src/standard_input.cpp",
     "  drop_rest_of_word();\n", ""),
    ("a name read with no limit", "src/standard_input.cpp",
     "std::cin >> std::setw(command_buffer_size) >> command_buffer;",
     "std::cin >> command_buffer;"),
    ("the loop going on after the input ended at a name", "src/command_loop.cpp",
     "    if (input_has_ended()) break;\n", ""),
    ("main not telling equal handles", "src/main.cpp",
     "  if (input_handle == output_handle) fatal_error", "  if (false) fatal_error"),
    ("the fatal report left pending", "src/fatal_error.cpp",
     "std::cout << text << std::endl;", 'std::cout << text << "\\n";'),
    ("the input stream reading past what the read gave", "src/platform/posix/standard_streams.cpp",
     "  return static_cast<ssize_t>(got);", "  return got == 0 ? 0 : static_cast<ssize_t>(got + 1);"),
    ("the output stream writing to standard input", "src/platform/posix/standard_streams.cpp",
     "WriteFile(handle_from_descriptor(1)", "WriteFile(handle_from_descriptor(0)"),
    ("the output stream left on plain stdio", "src/platform/posix/standard_streams.cpp",
     "  read_and_write_through(std::cout, stdout", "  if (false) read_and_write_through(std::cout, stdout"),
    # The Windows build's own (src/platform/win32/read_byte.h) is the
    # directories table's "0xFF in its rest" row on that build.
    ("byte 0xFF in a long word's rest taken for the end of input", "src/platform/posix/read_byte.h",
     "return getc_unlocked(stream);", "return static_cast<char>(getc_unlocked(stream));"),
]

# Faults of the POSIX stand-in's own kinds, for the target that runs its
# code over a world of system calls (tests/fuzz_syscalls/).
STAND_IN_FAULTS = [
    ("a write's retry after a short write starting again from the first byte",
     "src/platform/posix/file_io.cpp", "write(descriptor, bytes + written,", "write(descriptor, bytes,"),
    ("a read that retries once only", "src/platform/posix/file_io.cpp",
     "  for (;;) {\n    const ssize_t got", "  for (int tries = 0; tries < 2; ++tries) {\n    const ssize_t got"),
    ("mkdir with mode 0755", "src/platform/posix/directories.cpp",
     ".c_str(), 0777)", ".c_str(), 0755)"),
    ("at the root every name that begins with a dot skipped", "src/platform/posix/find_files.cpp",
     "search.at_root && is_dot_entry(entry->d_name)", "search.at_root && entry->d_name[0] == '.'"),
    ("the wait giving up where poll refuses under a limit of 0", "src/platform/posix/file_io.cpp",
     "    if (errno == EINVAL) return select_for(descriptor, events);\n", ""),
    ("a failed read as a name fills the buffer forgotten", "src/standard_input.cpp",
     "  if (std::ferror(input) != 0) std::cin.setstate(std::ios::eofbit);\n", ""),
    ("a link to the current directory followed", "src/platform/posix/directories.cpp",
     "return lstat(path.c_str(), &named) == 0", "return stat(path.c_str(), &named) == 0"),
    ("a trailing backslash taken for a separator", "src/platform/posix/path_text.cpp",
     "name[length - 1] == '/';", "(name[length - 1] == '/' || name[length - 1] == '\\\\');"),
    ("a stream with no memory left on plain stdio, which does not wait",
     "src/platform/posix/standard_streams.cpp", "stream.setstate(unusable);",
     "static_cast<void>(unusable);"),
]

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CORPUS = os.path.join(HERE, "corpus")
SYSCALLS_CORPUS = os.path.join(ROOT, "tests", "fuzz_syscalls", "corpus")
# Each list of faults, the target that must find them, and its corpus.
TARGETS = [(FAULTS, "fuzz_shell", CORPUS), (STAND_IN_FAULTS, "fuzz_syscalls", SYSCALLS_CORPUS)]


def copy_source(scratch):
    listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=ROOT,
                            check=True, capture_output=True).stdout.decode().split("\0")
    for name in listed:
        if not name or not os.path.isfile(os.path.join(ROOT, name)):
            continue
        target = os.path.join(scratch, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(os.path.join(ROOT, name), target)


def build(source, build_dir, target):
    built = subprocess.run(["cmake", "--build", build_dir, "--target", target, "-j", "6"],
                           cwd=source, capture_output=True, text=True)
    if built.returncode != 0:
        sys.exit(built.stdout + built.stderr + "the fuzz target did not build")


def fuzz(fuzzer, work, seconds, runs=None, corpus=()):
    """Returns (found, seconds taken, executions)."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    limit = ["-runs=0"] if runs == 0 else ["-max_total_time=%d" % seconds]
    command = [fuzzer, *limit, "-seed=1", "-max_len=4096", "-timeout=10",
               "-print_final_stats=1", "-artifact_prefix=" + work + "/", work, *corpus]
    started = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               start_new_session=True)
    try:
        _, errors = process.communicate(timeout=seconds + 60)
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    taken = time.monotonic() - started
    executions = "?"
    for line in errors.decode(errors="replace").splitlines():
        if line.startswith("stat::number_of_executed_units:"):
            executions = line.split(":")[-1].strip()
    found = any(name.startswith(("crash-", "leak-", "timeout-", "oom-")) for name in os.listdir(work))
    return found or process.returncode != 0, taken, executions


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=int, default=90)
    parser.add_argument("--only", help="only the faults whose description has this word")
    parser.add_argument("--from-empty", action="store_true", help="fuzz from no corpus")
    arguments = parser.parse_args()
    # An interruption is an exception, so that the scratch copy goes too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(130))
    scratch = tempfile.mkdtemp(prefix="plant-faults-")
    try:
        source = os.path.join(scratch, "source")
        build_dir = os.path.join(scratch, "build")
        work = os.path.join(scratch, "work")
        copy_source(source)
        # Without -Werror: a planted fault may leave a helper unused.
        subprocess.run(["cmake", "--preset", "asan", "-B", build_dir],
                       cwd=source, check=True, stdout=subprocess.DEVNULL)
        for _, target, corpus in TARGETS:
            build(source, build_dir, target)
            if fuzz(os.path.join(build_dir, "tests", target), work, arguments.seconds, runs=0,
                    corpus=(corpus,))[0]:
                sys.exit("the unplanted %s fails on its own corpus" % target)
        print("| planted fault | found | after | executions |")
        print("|---|---|---|---|")
        missed = 0
        for faults, target, corpus in TARGETS:
            for what, name, text, planted in faults:
                if arguments.only and arguments.only not in what:
                    continue
                path = os.path.join(source, name)
                with open(path) as file:
                    original = file.read()
                if original.count(text) != 1:
                    sys.exit("%s: the text of '%s' is not there once" % (name, what))
                try:
                    with open(path, "w") as file:
                        file.write(original.replace(text, planted))
                    build(source, build_dir, target)
                    found, taken, executions = fuzz(
                        os.path.join(build_dir, "tests", target), work, arguments.seconds,
                        corpus=() if arguments.from_empty else (corpus,))
                finally:
                    with open(path, "w") as file:
                        file.write(original)
                missed += not found
                print("| %s (`%s`, %s) | %s | %.1f s | %s |" % (
                    what, name, target, "yes" if found else "no", taken, executions), flush=True)
        sys.exit(1 if missed else 0)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
