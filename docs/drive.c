/* drive.c: a Windows program that drives tarnwick.exe, or any program that
   takes one line per read of its input.

     drive.exe COMMAND LINE < commands.txt

   starts COMMAND LINE (tarnwick.exe, say) on two pipes, sends it this
   program's standard input a line at a time, each only once it has read
   everything written before, copies what it writes to this program's
   standard output, and ends with its exit code when it ends, even when its
   input has lines left.

   Build it with mingw-w64 (on Windows, or on Linux for Windows):
     i686-w64-mingw32-gcc -O2 -o drive.exe drive.c
   or with Visual C++, in its command prompt:
     cl /O2 drive.c */
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

/* A line longer than this goes in pieces of this size, each one read of
   the shell, as the shell would read the whole line anyway: a piece
   written into the empty pipe always fits, so no write waits. */
#define PIECE 1000

static HANDLE output_read;

/* Copies the program's output to ours as it comes: a program whose output
   nobody reads stops writing once that pipe is full, and then never reads
   its next line. */
static DWORD WINAPI copy_output(LPVOID unused) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  char buffer[4096];
  DWORD got, put;
  (void)unused;
  while (ReadFile(output_read, buffer, sizeof buffer, &got, NULL) && got > 0)
    WriteFile(out, buffer, got, &put, NULL);
  return 0;
}

/* Waits until the program has read all that is in its input pipe. Only a
   read end can be asked (PeekNamedPipe on the write end fails with error
   5), so this is our own copy of the program's end. FALSE once the program
   has ended: then the pipe never runs empty, and nothing more is sent. */
static BOOL wait_until_read(HANDLE program, HANDLE input_read) {
  for (;;) {
    DWORD left;
    if (WaitForSingleObject(program, 0) != WAIT_TIMEOUT) return FALSE;
    if (!PeekNamedPipe(input_read, NULL, 0, NULL, &left, NULL)) return FALSE;
    if (left == 0) return TRUE;
    Sleep(10);
  }
}

/* The next piece of our input: up to and with its line end, at most PIECE
   bytes; 0 at the end of the input. */
static DWORD next_piece(char *piece) {
  DWORD length = 0;
  int c;
  while (length < PIECE && (c = getchar()) != EOF) {
    piece[length++] = (char)c;
    if (c == '\n') break;
  }
  return length;
}

/* The command line after this program's own name. */
static char *rest_of_command_line(void) {
  char *rest = GetCommandLineA();
  if (*rest == '"') {
    do rest++; while (*rest && *rest != '"');
    if (*rest) rest++;
  } else {
    while (*rest && *rest != ' ' && *rest != '\t') rest++;
  }
  while (*rest == ' ' || *rest == '\t') rest++;
  return rest;
}

int main(void) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, NULL, TRUE};
  STARTUPINFOA start = {sizeof start};
  PROCESS_INFORMATION program;
  HANDLE input_read, input_write, output_write, copier;
  char piece[PIECE];
  DWORD length, written, status;

  /* Our input's bytes go on as they are: no CR LF made LF, no Ctrl+Z end. */
  _setmode(_fileno(stdin), _O_BINARY);
  if (!CreatePipe(&input_read, &input_write, &inherited, 0) ||
      !CreatePipe(&output_read, &output_write, &inherited, 0)) {
    fprintf(stderr, "drive: no pipe (error %lu)\n", GetLastError());
    return 255;
  }
  /* The program inherits its own ends alone. */
  SetHandleInformation(input_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(output_read, HANDLE_FLAG_INHERIT, 0);
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = input_read;
  start.hStdOutput = output_write;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  if (!CreateProcessA(NULL, rest_of_command_line(), NULL, NULL, TRUE, 0, NULL, NULL, &start,
                      &program)) {
    fprintf(stderr, "drive: cannot start \"%s\" (error %lu)\n", rest_of_command_line(),
            GetLastError());
    return 255;
  }
  CloseHandle(program.hThread);
  /* Our copy of the output's write end goes, so that the copy ends when the
     program's does; our copy of the input's read end stays, to be asked. */
  CloseHandle(output_write);
  copier = CreateThread(NULL, 0, copy_output, NULL, 0, NULL);

  while ((length = next_piece(piece)) > 0 && wait_until_read(program.hProcess, input_read))
    WriteFile(input_write, piece, length, &written, NULL);
  CloseHandle(input_write); /* the end of the program's input */

  WaitForSingleObject(program.hProcess, INFINITE);
  WaitForSingleObject(copier, INFINITE);
  GetExitCodeProcess(program.hProcess, &status);
  return (int)status;
}
