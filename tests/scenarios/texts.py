"""The shell's own texts, as the rows expect them."""

FAREWELL = "Exit Tarnwick.."
MKDIR = "Enter path/name of new directory: "
RDDIR = "Enter name of directory of remove: "
# What a mkdir or rddir that succeeded leaves pending.
SUCCESS = "success.\n"
PROMPTS = {"mkdir": MKDIR, "rddir": RDDIR}
# The first two lines of a listing on the file systems the rows run on.
DOTS = "Directory :.\nDirectory :..\n"


def error_line(number):
    """What a directory command writes when its call fails."""
    return "Error code = %d\n" % number
