"""The native build on a pseudo-terminal: what the user sees while typing.

The terminal echoes what is typed and shows every line end as CR LF.
"""

from harness import row, send, shows

MKDIR = "Enter path/name of new directory: "


def on_terminal(name, *steps, output, **options):
    return row(name, *steps, output=output, terminal=True, builds=("native",), **options)


ROWS = [
    on_terminal("exit typed at the terminal",
                send("exit\n"), output="exit\r\nExit Tarnwick.."),
    on_terminal("the prompt is on the screen before the shell waits; success stays pending",
                send("mkdir\n"), shows("mkdir\r\n" + MKDIR),
                send("foo\n"), shows("mkdir\r\n" + MKDIR + "foo\r\n"),
                send("exit\n"),
                output="mkdir\r\n" + MKDIR + "foo\r\nexit\r\nExit Tarnwick..success.\r\n",
                tree=["d foo"]),
    on_terminal("Enter alone does not end the wait; blanks and tabs before the name are skipped",
                send("mkdir\n"), send("\n"), shows("mkdir\r\n" + MKDIR + "\r\n"),
                send(" \t foo\n"), send("exit\n"),
                output="mkdir\r\n" + MKDIR + "\r\n \t foo\r\nexit\r\nExit Tarnwick..success.\r\n",
                tree=["d foo"]),
    on_terminal("success shows just above the next prompt",
                send("mkdir\n"), send("a\n"), send("mkdir\n"),
                shows("mkdir\r\n" + MKDIR + "a\r\nmkdir\r\nsuccess.\r\n" + MKDIR),
                send("b\n"), send("exit\n"),
                output="mkdir\r\n" + MKDIR + "a\r\nmkdir\r\nsuccess.\r\n" + MKDIR
                       + "b\r\nexit\r\nExit Tarnwick..success.\r\n",
                tree=["d a", "d b"]),
    on_terminal("Ctrl+D at the prompt makes nothing; later prompts wait for the next flush",
                send("mkdir\n"), send("\x04"), shows("mkdir\r\n" + MKDIR),
                send("mkdir\n"), shows("mkdir\r\n" + MKDIR + "mkdir\r\n"),
                send("exit\n"),
                output="mkdir\r\n" + MKDIR + "mkdir\r\nexit\r\nExit Tarnwick.." + MKDIR),
]
