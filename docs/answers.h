/* answers.h: drives tarnwick.exe command by command from a Windows
   program, and gives back each command's whole answer (answers.c). */
#ifndef ANSWERS_H
#define ANSWERS_H

#include <windows.h>

struct shell {
  HANDLE process, input_read, input_write, output_read;
  char *answer;       /* the last answer, NUL after its length */
  DWORD length, room; /* the answer's length, and its buffer's size */
  BOOL ended;         /* the shell has ended; status is its exit code */
  DWORD status;
};

/* Starts the command line (tarnwick.exe, say) on two pipes: FALSE, with
   GetLastError's number, when it cannot start. */
BOOL shell_start(struct shell *shell, const char *command_line);

/* Sends one command, lines[0], and the names it asks for, up to a NULL,
   and gives the shell's whole answer, valid until the next call, with its
   length in *length. NULL, with nothing sent, when the lines are not one
   command (a name missing or of more than one word, a line end in a line,
   a command line of 1000 bytes or more) or the shell has ended, and when
   the marker is answered with another number than 206. Once the
   shell has ended (at exit, or a name that is exit), the answer is what it
   wrote to its end, and shell->ended and shell->status are set. */
const char *shell_command(struct shell *shell, const char *const lines[], DWORD *length);

/* Ends the shell's input, waits for its end, frees what shell_start took,
   and gives the shell's exit code. */
DWORD shell_end(struct shell *shell);

#endif
