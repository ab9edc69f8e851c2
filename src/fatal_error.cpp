#include "fatal_error.h"

#include <iostream>

// Each line is ended, and so flushed, before the process ends: ExitProcess
// skips the normal end, where pending text would otherwise go out.
// "nunber" is the message's own spelling: scripts match it.
void fatal_error(const char* text, DWORD error_number) {
  std::cout << text << std::endl;
  std::cout << "Error nunber: " << error_number << std::endl;
  ExitProcess(error_number);
}
