/* Drives the shell through a pseudo console, as README.txt says a Windows
   program can under Wine: the console's child is cmd, which opens CONIN$
   and CONOUT$ and starts the shell on them; each line written to the
   console's input is one read of the shell's, so the lines go at once,
   ended as the Enter key ends them.

     pseudo_console.exe COUNT

   makes the directories p001 to pCOUNT with COUNT mkdir commands, then
   sends exit, and prints the shell's exit code (through cmd's). The
   console's output, drawn with escape codes, is read and dropped. */
#define _WIN32_WINNT 0x0A00
#define NTDDI_VERSION 0x0A000006 /* Windows 10 1809, which brought the pseudo console */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static HANDLE output_read;

static DWORD WINAPI drop_output(LPVOID unused) {
  char buffer[4096];
  DWORD got;
  (void)unused;
  while (ReadFile(output_read, buffer, sizeof buffer, &got, NULL) && got > 0) continue;
  return 0;
}

int main(int count, char **arguments) {
  HANDLE input_read, input_write, output_write;
  HPCON console;
  COORD size = {80, 25};
  STARTUPINFOEXA start;
  PROCESS_INFORMATION started;
  SIZE_T attributes_size = 0;
  char command_line[] = "cmd.exe /c tarnwick.exe <CONIN$ >CONOUT$";
  char line[32];
  DWORD written, status;
  int number, commands = count == 2 ? atoi(arguments[1]) : 0;
  if (!CreatePipe(&input_read, &input_write, NULL, 0) ||
      !CreatePipe(&output_read, &output_write, NULL, 0) ||
      FAILED(CreatePseudoConsole(size, input_read, output_write, 0, &console))) {
    printf("no pseudo console (error %lu)\n", GetLastError());
    return 1;
  }
  /* The console holds its own ends now. */
  CloseHandle(input_read);
  CloseHandle(output_write);
  CloseHandle(CreateThread(NULL, 0, drop_output, NULL, 0, NULL));
  memset(&start, 0, sizeof start);
  start.StartupInfo.cb = sizeof start;
  InitializeProcThreadAttributeList(NULL, 1, 0, &attributes_size);
  start.lpAttributeList = malloc(attributes_size);
  if (!InitializeProcThreadAttributeList(start.lpAttributeList, 1, 0, &attributes_size) ||
      !UpdateProcThreadAttribute(start.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE,
                                 console, sizeof console, NULL, NULL) ||
      !CreateProcessA(NULL, command_line, NULL, NULL, FALSE, EXTENDED_STARTUPINFO_PRESENT, NULL,
                      NULL, &start.StartupInfo, &started)) {
    printf("cannot start the shell (error %lu)\n", GetLastError());
    return 1;
  }
  for (number = 1; number <= commands; number++) {
    sprintf(line, "mkdir\rp%03d\r", number);
    WriteFile(input_write, line, (DWORD)strlen(line), &written, NULL);
  }
  WriteFile(input_write, "exit\r", 5, &written, NULL);
  WaitForSingleObject(started.hProcess, INFINITE);
  GetExitCodeProcess(started.hProcess, &status);
  /* Under Wine the console's output pipe does not end when the console is
     closed: the thread that reads it ends with this process. */
  ClosePseudoConsole(console);
  printf("exit code %lu\n", status);
  return 0;
}
