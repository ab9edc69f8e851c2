"""Helpers the benchmarks share: start a command on a pipe and measure it."""

import math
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


def pin_to_one_core():
    """Confines this process, and so every program it starts, to one core,
    the last of those it may use: the two programs of a pair then run on
    the same core, in the same state, and no move between cores falls on
    one of them alone. Returns the core, which every figure names."""
    core = max(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {core})
    return core


def median_interval(values, confidence=0.99):
    """The order statistics around the median that hold the median of what
    the values are drawn from with that confidence (from the binomial
    distribution, whatever the values' own): the range that a run of as
    many rounds is expected to give its median in."""
    ordered, count = sorted(values), len(values)

    def at_most(number):  # the chance that at most number values fall below the median
        return sum(math.comb(count, below) for below in range(number + 1)) / 2 ** count

    outer = 1  # the interval is the outer-th value from each end
    while outer < (count + 1) // 2 and at_most(outer) <= (1 - confidence) / 2:
        outer += 1
    return ordered[outer - 1], ordered[count - outer]


def paired_ratios(ours, peer, rounds, warmup=3):
    """Runs the two callables in rounds, one run of each a round, first the
    one, then the other, turned about each round; each round gives one
    ratio, our time over the peer's, taken under the same load. Returns the
    median ratio, the range it is expected in (median_interval), and the
    median times."""
    for _ in range(warmup):
        ours()
        peer()
    ratios, our_times, peer_times = [], [], []
    for round_number in range(rounds):
        if round_number % 2 == 0:
            our_time, peer_time = ours(), peer()
        else:
            peer_time = peer()
            our_time = ours()
        ratios.append(our_time / peer_time)
        our_times.append(our_time)
        peer_times.append(peer_time)
    return (statistics.median(ratios), median_interval(ratios),
            statistics.median(our_times), statistics.median(peer_times))


def ratio_text(ratio, interval, target=None):
    """How every bench prints a ratio: the median, its target, and the range
    a run is expected in."""
    said = "median ratio %.2f" % ratio
    if target is not None:
        said += " (target <= %s)" % target
    return said + ", expected %.2f-%.2f" % interval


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
