"""The Windows build on a terminal, under Wine: Wine's console host reads
the terminal and draws the console on it with cursor movements, so what is
compared is the screen, as a terminal (pyte) shows it, not the bytes."""

import os
import termios
import time

import pyte

from proc import blocked_calls, descriptor_link, switches
from rows import mismatch
from session import SCREEN, TerminalSession, blocked_in, blocked_reading, pending_input


def console_host(input_link):
    """Wine's console host for a program started on a terminal: the process,
    not a child of the program, whose thread reads the terminal."""
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % name, "rb") as handle:
                if b"conhost.exe" not in handle.read():
                    continue
            descriptors = os.listdir("/proc/%s/fd" % name)
        except OSError:
            continue
        if any(descriptor_link(int(name), int(d)) == input_link for d in descriptors):
            return int(name)
    return None


def screen_of(text):
    """What a terminal shows after text: its lines, without trailing blanks."""
    screen = pyte.Screen(SCREEN[1], SCREEN[0])
    stream = pyte.ByteStream(screen)
    stream.feed(text)
    return "\n".join(line.rstrip() for line in screen.display).rstrip("\n")


class ConsoleSession(TerminalSession):

    def _start(self, command, env, directory, scratch):
        super()._start(command, env, directory, scratch)
        self.console_host = None

    def _waiting(self):
        """The program waits for a line from the console host. Waiting looks
        like: the host blocked reading the terminal, and neither it nor the
        program woken, nor any output written, for a while."""
        if self.input_write is None or pending_input(self.input_probe) != 0:
            return False
        # The host owns the terminal once it has put it in raw mode. A key
        # typed before that meets the terminal's own line editing: the kernel
        # echoes it and turns Enter's CR into LF, which the console then
        # takes for Ctrl+J, and the line never ends.
        if self._terminal_side is None or \
                termios.tcgetattr(self._terminal_side)[3] & termios.ICANON:
            return False
        if self.console_host is None:
            self.console_host = console_host(self.input_link)
        if self.console_host is None or not blocked_reading(
                self.console_host, self.input_link, self.read_calls):
            return False
        if not blocked_in(self.process.pid, self.read_calls):
            return False

        def activity():
            return len(self.output), switches(self.process.pid), switches(self.console_host)
        before = activity()
        time.sleep(0.1)
        self.drain()
        return activity() == before

    def compare(self, label, expected, listing_order, problems):
        """The screens are compared; the console lists as Wine's search gives
        the names, in one order."""
        expected, actual = screen_of(expected), screen_of(self.output)
        if expected != actual:
            problems.append(mismatch(label + " (the screen)", expected, actual))

    def shows(self, label, expected, listing_order, problems):
        """The console may still be drawing once the program waits."""
        self.wait_until_reading()
        deadline = time.monotonic() + 10.0
        while screen_of(self.output) != screen_of(expected) and time.monotonic() < deadline:
            time.sleep(0.05)
            self.drain()
        self.compare(label, expected, listing_order, problems)

    def explain(self):
        """What a failing console row saw, to tell a slow screen from lost
        input: the raw bytes, the terminal's mode, and where the console host
        and the program are blocked."""
        local_flags = termios.tcgetattr(self._terminal_side)[3] if self._terminal_side else None
        return ["raw output %r" % self.output,
                "terminal in line mode: %s" % (
                    None if local_flags is None else bool(local_flags & termios.ICANON)),
                "console host %s blocked in %r" % (
                    self.console_host, self.console_host and blocked_calls(self.console_host)),
                "program blocked in %r" % blocked_calls(self.process.pid)]
