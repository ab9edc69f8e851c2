"""Helpers the benchmarks share: start a command on a pipe and measure it."""

import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "scenarios"))
from proc import READ_CALLS_X86_64, blocked_calls, status_field


def build_floor(name, scratch):
    """Compiles bench/NAME.c, a peer program that does only the floor of the
    work measured, into scratch; returns its path."""
    program = os.path.join(scratch, name)
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), name + ".c")
    subprocess.run([shutil.which("cc") or "gcc", "-O2", "-static", "-o", program, source],
                   check=True)
    return program


def spawn(command, output_path="/dev/null", cwd=None):
    """Starts command with a pipe as standard input and output_path as
    standard output; returns its pid and the pipe's writing end."""
    read_end, write_end = os.pipe()
    output = os.open(output_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    actions = [(os.POSIX_SPAWN_DUP2, read_end, 0), (os.POSIX_SPAWN_DUP2, output, 1),
               (os.POSIX_SPAWN_CLOSE, write_end)]
    old_cwd = os.getcwd()
    if cwd:
        os.chdir(cwd)
    try:
        pid = os.posix_spawn(command[0], command, os.environ, file_actions=actions)
    finally:
        os.chdir(old_cwd)
        os.close(read_end)
        os.close(output)
    return pid, write_end


def run_once(command, input_bytes, output_path="/dev/null", cwd=None):
    """Runs command with input_bytes on standard input; returns its wall time
    in seconds, start to end."""
    start = time.perf_counter()
    pid, write_end = spawn(command, output_path, cwd)
    os.write(write_end, input_bytes)
    os.close(write_end)
    os.waitpid(pid, 0)
    return time.perf_counter() - start


def median_ratio(ours, peer, runs, warmup=3):
    """Alternates the two callables runs times; returns the median of our
    times over the median of the peer's, and both medians."""
    for _ in range(warmup):
        ours()
        peer()
    our_times, peer_times = [], []
    for _ in range(runs):
        our_times.append(ours())
        peer_times.append(peer())
    ours_median = statistics.median(our_times)
    peer_median = statistics.median(peer_times)
    return ours_median / peer_median, ours_median, peer_median


def peak_memory_kib(command, input_bytes, cwd):
    """The shell's peak resident memory (VmHWM) once it has dealt with
    input_bytes and waits for more: taken before it ends, because a child
    spawned from this process would otherwise be charged this interpreter's
    own memory as well."""
    pid, write_end = spawn(command, cwd=cwd)
    os.write(write_end, input_bytes)
    peak = None
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        if any(call in READ_CALLS_X86_64 and descriptor == 0
               for _, call, descriptor in blocked_calls(pid)):
            peak = status_field(pid, "VmHWM")
            break
        time.sleep(0.005)
    os.close(write_end)
    os.waitpid(pid, 0)
    return peak
