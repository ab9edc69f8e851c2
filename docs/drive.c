/* drive.c: a Windows program that drives tarnwick.exe, or any program that
   takes one line per read of its input.

     drive.exe COMMAND LINE < commands.txt

   starts COMMAND LINE (tarnwick.exe, say) on two pipes, sends it this
   program's standard input a line at a time, each only once it has read
   everything written before, and copies what it writes to this program's
   standard output. A line ends in LF, CR LF or a CR alone; a longer line
   than the shell reads at once goes in pieces of that size. As soon as
   COMMAND ends, drive.exe ends with its exit code, whatever its own input
   still holds or waits for; when COMMAND cannot start, it says why in one
   line and ends with 255.

   Build it with mingw-w64 (on Windows, or on Linux for Windows):
     i686-w64-mingw32-gcc -O2 -o drive.exe drive.c
   or with Visual C++, in its command prompt:
     cl /O2 drive.c */
#include <windows.h>
#include <stdio.h>
#include <string.h>

/* The shell reads at most this much at a time, so no piece is longer: a
   piece written into the empty pipe always fits, so no write waits. */
#define PIECE 1000

static HANDLE output_read, input_read, input_write, program;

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
static BOOL wait_until_read(void) {
  for (;;) {
    DWORD left;
    if (WaitForSingleObject(program, 0) != WAIT_TIMEOUT) return FALSE;
    if (!PeekNamedPipe(input_read, NULL, 0, NULL, &left, NULL)) return FALSE;
    if (left == 0) return TRUE;
    Sleep(1);
  }
}

/* The length of the piece to send from the held bytes: a whole line with
   its line end, at most PIECE bytes; 0 while the line is not yet whole,
   unless the input has ended. */
static DWORD next_piece(const char *held, DWORD length, BOOL ended) {
  DWORD end;
  for (end = 0; end < length && end < PIECE; end++) {
    if (held[end] == '\n') return end + 1;
    if (held[end] == '\r') return end + 1 < length && held[end + 1] == '\n' ? end + 2 : end + 1;
  }
  return length >= PIECE || ended ? end : 0;
}

/* Sends our input to the program, a piece at a time, until the input ends
   (then the program's input ends too) or the program does. The main thread
   watches the program meanwhile: this one may wait in a read of our input
   that nothing ever ends. Only the handles' own calls are used here, none
   of the C runtime's, whose locks the end of the process takes too. */
static DWORD WINAPI send_input(LPVOID unused) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  char held[PIECE];
  DWORD length = 0, got, piece, written;
  BOOL ended = FALSE, after_cr = FALSE;
  (void)unused;
  for (;;) {
    piece = next_piece(held, length, ended);
    if (piece > 0) {
      if (!wait_until_read()) break;
      WriteFile(input_write, held, piece, &written, NULL);
      length -= piece;
      memmove(held, held + piece, length);
      after_cr = length == 0 && held[piece - 1] == '\r';
    } else if (ended) {
      break;
    } else if (!ReadFile(in, held + length, PIECE - length, &got, NULL) || got == 0) {
      ended = TRUE;
    } else {
      /* An LF right after a CR ends the line that CR ended, already sent. */
      if (after_cr && held[length] == '\n') memmove(held + length, held + length + 1, --got);
      after_cr = FALSE;
      length += got;
    }
  }
  CloseHandle(input_write); /* the end of the program's input */
  return 0;
}

/* The command line after this program's own name, without the blanks cmd
   leaves at its end (in "drive.exe tarnwick.exe < x" they come before the
   "<"). */
static char *rest_of_command_line(void) {
  char *rest = GetCommandLineA(), *end;
  if (*rest == '"') {
    do rest++; while (*rest && *rest != '"');
    if (*rest) rest++;
  } else {
    while (*rest && *rest != ' ' && *rest != '\t') rest++;
  }
  while (*rest == ' ' || *rest == '\t') rest++;
  end = rest + strlen(rest);
  while (end > rest && (end[-1] == ' ' || end[-1] == '\t')) *--end = '\0';
  return rest;
}

/* Why a program cannot start, in the system's words, on one line. */
static const char *why(DWORD error) {
  static char text[256];
  char *end;
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error, 0,
                      text, sizeof text, NULL))
    text[0] = '\0';
  end = text + strlen(text);
  while (end > text && (end[-1] == '\r' || end[-1] == '\n' || end[-1] == ' ' || end[-1] == '.'))
    *--end = '\0';
  return text;
}

int main(void) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, NULL, TRUE};
  STARTUPINFOA start = {sizeof start};
  PROCESS_INFORMATION started;
  HANDLE output_write, copier, sender, ends[2];
  char *command_line = rest_of_command_line();
  DWORD status;

  if (*command_line == '\0') {
    fprintf(stderr, "drive: no command given (drive.exe COMMAND LINE)\n");
    return 255;
  }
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
  if (!CreateProcessA(NULL, command_line, NULL, NULL, TRUE, 0, NULL, NULL, &start, &started)) {
    DWORD error = GetLastError();
    fprintf(stderr, "drive: cannot start \"%s\": %s (error %lu)\n", command_line, why(error),
            error);
    return 255;
  }
  CloseHandle(started.hThread);
  program = started.hProcess;
  /* Our copy of the output's write end goes, so that the copy ends when the
     program's does; our copy of the input's read end stays, to be asked. */
  CloseHandle(output_write);
  copier = CreateThread(NULL, 0, copy_output, NULL, 0, NULL);
  sender = CreateThread(NULL, 0, send_input, NULL, 0, NULL);

  /* The program's end, or the end of our input, whichever comes first. */
  ends[0] = program;
  ends[1] = sender;
  if (WaitForMultipleObjects(2, ends, FALSE, INFINITE) != WAIT_OBJECT_0)
    WaitForSingleObject(program, INFINITE);
  WaitForSingleObject(copier, INFINITE);
  GetExitCodeProcess(program, &status);
  /* Ends the sender too, should it still wait for our input. */
  ExitProcess(status);
}
