/* answers.c: drives tarnwick.exe command by command from a Windows
   program, and gives back each command's whole answer.

     struct shell shell;
     const char *const make[] = {"mkdir", "docs", NULL};
     DWORD length;
     shell_start(&shell, "tarnwick.exe");
     shell_command(&shell, make, &length);  "Enter path/name ...: success.\r\n"
     shell_end(&shell);                     1, the shell's exit code

   Each line goes once the shell has read all that was written before it.
   After the command a marker does: mkdir, answered with a name longer than
   the shell takes, which it refuses, whatever the folder holds, with a fixed
   line. That line ends the command's answer, and the marker's prompt brings
   out a pending "success." for the command it belongs to.

   Build it into the program with mingw-w64 or Visual C++:
     i686-w64-mingw32-gcc -O2 -o program.exe program.c answers.c
     cl /O2 program.c answers.c */
#include "answers.h"

#include <stdlib.h>
#include <string.h>

#define MARKER_PROMPT "Enter path/name of new directory: "
#define MARKER_ERROR "Error code = "
#define MARKER_NUMBER 206 /* a name of over 260 bytes */
#define LONGEST_LINE 999  /* the shell reads 1000 bytes at a time */

/* Adds all the shell has written by now to the answer; FALSE once its
   output has ended. */
static BOOL take_output(struct shell *shell) {
  DWORD ready, got;
  if (!PeekNamedPipe(shell->output_read, NULL, 0, NULL, &ready, NULL)) return FALSE;
  if (ready == 0) return TRUE;
  if (shell->length + ready + 1 > shell->room) {
    char *bigger = realloc(shell->answer, shell->length + ready + 4096);
    if (bigger == NULL) return FALSE;
    shell->answer = bigger;
    shell->room = shell->length + ready + 4096;
  }
  if (!ReadFile(shell->output_read, shell->answer + shell->length, ready, &got, NULL))
    return FALSE;
  shell->length += got;
  shell->answer[shell->length] = '\0';
  return TRUE;
}

/* Sends a line once the shell has read all before it, taking its output
   meanwhile; FALSE once the shell has ended. PeekNamedPipe tells how much
   is unread only on a read end: our own copy of the shell's. */
static BOOL send_line(struct shell *shell, const char *line) {
  DWORD written, left;
  WriteFile(shell->input_write, line, (DWORD)strlen(line), &written, NULL);
  WriteFile(shell->input_write, "\r\n", 2, &written, NULL);
  for (;;) {
    if (!PeekNamedPipe(shell->input_read, NULL, 0, NULL, &left, NULL)) return FALSE;
    if (left == 0) return TRUE;
    if (!take_output(shell) || WaitForSingleObject(shell->process, 0) == WAIT_OBJECT_0)
      return FALSE;
    Sleep(1);
  }
}

/* Where the marker's answer starts, at the answer's end; -1 while it is
   not there. *number: its error number. */
static long marker_start(const struct shell *shell, DWORD *number) {
  const char *end = shell->answer + shell->length, *digits;
  if (shell->length < 2 || end[-2] != '\r' || end[-1] != '\n') return -1;
  digits = end - 2;
  while (digits > shell->answer && digits[-1] >= '0' && digits[-1] <= '9') digits--;
  if (digits == end - 2) return -1;
  if (digits - shell->answer < (long)strlen(MARKER_PROMPT MARKER_ERROR)) return -1;
  if (memcmp(digits - strlen(MARKER_PROMPT MARKER_ERROR), MARKER_PROMPT MARKER_ERROR,
             strlen(MARKER_PROMPT MARKER_ERROR)) != 0)
    return -1;
  *number = strtoul(digits, NULL, 10);
  return (long)(digits - shell->answer - strlen(MARKER_PROMPT MARKER_ERROR));
}

/* White space ends a name, as the shell reads it. */
static BOOL one_word(const char *name) {
  return *name != '\0' && strpbrk(name, " \t\n\v\f\r") == NULL;
}

/* How many names the command line makes the shell ask for: one after mkdir
   or rddir, and one more after a mkdir name that starts with rddir, which
   is a command too. */
static int names_taken(const char *const lines[]) {
  if (strncmp(lines[0], "rddir", 5) == 0) return 1;
  if (strncmp(lines[0], "mkdir", 5) != 0) return 0;
  return lines[1] != NULL && strncmp(lines[1], "rddir", 5) == 0 ? 2 : 1;
}

/* The shell's end: all it wrote, and its exit code. */
static void wait_for_end(struct shell *shell) {
  while (take_output(shell)) Sleep(1);
  WaitForSingleObject(shell->process, INFINITE);
  GetExitCodeProcess(shell->process, &shell->status);
  shell->ended = TRUE;
}

BOOL shell_start(struct shell *shell, const char *command_line) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, NULL, TRUE};
  STARTUPINFOA start;
  PROCESS_INFORMATION started;
  HANDLE output_write;
  char *line = _strdup(command_line);
  BOOL made;
  memset(shell, 0, sizeof *shell);
  memset(&start, 0, sizeof start);
  if (line == NULL) return FALSE;
  if (!CreatePipe(&shell->input_read, &shell->input_write, &inherited, 0)) return FALSE;
  if (!CreatePipe(&shell->output_read, &output_write, &inherited, 0)) return FALSE;
  /* The shell inherits its own ends alone. */
  SetHandleInformation(shell->input_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(shell->output_read, HANDLE_FLAG_INHERIT, 0);
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = shell->input_read;
  start.hStdOutput = output_write;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  made = CreateProcessA(NULL, line, NULL, NULL, TRUE, 0, NULL, NULL, &start, &started);
  free(line);
  /* Our copy of the output's write end goes, so that the output ends when
     the shell does; our copy of the input's read end stays, to be asked. */
  CloseHandle(output_write);
  if (!made) {
    DWORD error = GetLastError();
    CloseHandle(shell->input_read);
    CloseHandle(shell->input_write);
    CloseHandle(shell->output_read);
    SetLastError(error);
    return FALSE;
  }
  CloseHandle(started.hThread);
  shell->process = started.hProcess;
  shell->answer = malloc(4096);
  shell->room = 4096;
  return shell->answer != NULL;
}

const char *shell_command(struct shell *shell, const char *const lines[], DWORD *length) {
  static char marker_name[262];
  const char *const marker[] = {"mkdir", marker_name, NULL};
  int count = 0, sent = 1;
  long start = -1;
  DWORD number = 0;
  while (lines[count] != NULL) count++;
  if (count == 0 || shell->ended || count != 1 + names_taken(lines) || strlen(lines[0]) > LONGEST_LINE ||
      strpbrk(lines[0], "\r\n") != NULL)
    return NULL;
  for (count = 1; lines[count] != NULL; count++)
    if (!one_word(lines[count])) return NULL;
  memset(marker_name, 'x', sizeof marker_name - 1);
  shell->length = 0;
  shell->answer[0] = '\0';
  for (count = 0; sent && lines[count] != NULL; count++) sent = send_line(shell, lines[count]);
  for (count = 0; sent && marker[count] != NULL; count++) sent = send_line(shell, marker[count]);
  /* The shell writes the marker's prompt before it reads the marker's
     name: once that is read, all there is to take ends with the prompt,
     and only then can the answer end with the marker's line. */
  if (sent) sent = take_output(shell);
  while (sent && (start = marker_start(shell, &number)) < 0) {
    DWORD before = shell->length;
    if (!take_output(shell)) break;
    if (shell->length == before) Sleep(1);
  }
  if (start < 0) {
    wait_for_end(shell); /* it ended before the marker's answer came */
  } else if (number != MARKER_NUMBER) {
    return NULL; /* not the shell this is written for */
  } else {
    shell->length = (DWORD)start;
    shell->answer[start] = '\0';
  }
  *length = shell->length;
  return shell->answer;
}

DWORD shell_end(struct shell *shell) {
  if (!shell->ended) {
    CloseHandle(shell->input_write);
    shell->input_write = NULL;
    wait_for_end(shell);
  }
  if (shell->input_write != NULL) CloseHandle(shell->input_write);
  CloseHandle(shell->input_read);
  CloseHandle(shell->output_read);
  CloseHandle(shell->process);
  free(shell->answer);
  return shell->status;
}
