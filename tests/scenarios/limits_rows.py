"""The shell under the tightest limits a process can be given. Native
static build only: a sanitizer's runtime needs descriptors of its own."""

from rows import row, send
from texts import DOTS, FAREWELL

ROWS = [
    # With descriptors 0-2 taken, the search gets the last one allowed, and
    # gives it back: the second listing needs it again.
    row("dir twice with no more than 4 descriptors: both list",
        send("dir\n"), send("dir\n"), send("exit\n"), descriptor_limit=4,
        output=DOTS * 2 + FAREWELL, builds=("native",)),
]
