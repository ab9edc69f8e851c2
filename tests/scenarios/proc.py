"""What /proc tells about a running process: its threads and children, the
system call each thread is blocked in, and the fields of its status file."""

import os

# The system calls the tests watch for, by their numbers: here and nowhere
# else. The read calls a process blocked reading may be in (read, pread64
# and readv) on x86_64 and on i386 (a 32-bit Windows program under Wine);
# write; the waits for a descriptor to be ready (poll, ppoll, and select and
# pselect6, where poll refuses under an open-file limit of 0); and wait4.
READ_CALLS_X86_64 = frozenset({0, 17, 19})
READ_CALLS_I386 = frozenset({3, 145, 180})
WRITE_CALL_X86_64 = 1
POLL_CALLS_X86_64 = frozenset({7, 271, 23, 270})
WAIT4_CALL_X86_64 = 61


def tasks_of(pid):
    """The threads of pid and of all its descendants, as (pid, tid)."""
    found, pending = [], [pid]
    while pending:
        current = pending.pop()
        try:
            tids = os.listdir("/proc/%d/task" % current)
        except OSError:
            continue
        for tid in tids:
            found.append((current, tid))
            try:
                with open("/proc/%d/task/%s/children" % (current, tid)) as handle:
                    pending.extend(int(child) for child in handle.read().split())
            except OSError:
                pass
    return found


def blocked_calls(pid):
    """For each thread of pid and its descendants that is blocked in a system
    call: (owner pid, call number, first argument)."""
    calls = []
    for owner, tid in tasks_of(pid):
        try:
            with open("/proc/%d/task/%s/syscall" % (owner, tid)) as handle:
                fields = handle.read().split()
        except OSError:
            continue
        if len(fields) >= 2 and fields[0].isdigit():
            calls.append((owner, int(fields[0]), int(fields[1], 16)))
    return calls


def switches(pid):
    """How often the threads of pid and its descendants have gone to sleep:
    it grows when one of them has been woken and has waited again."""
    return sum(max(status_field(owner, "voluntary_ctxt_switches", "/task/" + tid), 0)
               for owner, tid in tasks_of(pid))


def program_pid(pid, executable):
    """The process, pid or one of its descendants, that runs executable;
    None before it has started and after it has ended."""
    wanted = os.path.realpath(executable)
    for owner, tid in tasks_of(pid):
        try:
            if os.readlink("/proc/%d/exe" % owner) == wanted:
                return owner
        except OSError:
            continue
    return None


def descriptor_link(pid, descriptor):
    try:
        return os.readlink("/proc/%d/fd/%d" % (pid, descriptor))
    except OSError:
        return None


def status_field(pid, name, task=""):
    """A number from /proc/PID/status, or from a thread's (task "/task/TID")
    (VmHWM, voluntary_ctxt_switches, ...); -1 when the process or the field
    is gone."""
    if pid is None:
        return -1
    try:
        with open("/proc/%d%s/status" % (pid, task)) as handle:
            for line in handle:
                if line.startswith(name + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return -1


def status_text(pid, name):
    """A field of /proc/PID/status as text ("S (sleeping)" for State); ""
    when the process or the field is gone."""
    try:
        with open("/proc/%d/status" % pid) as handle:
            for line in handle:
                if line.startswith(name + ":"):
                    return line.split(":", 1)[1].strip()
    except (OSError, TypeError):
        pass
    return ""
