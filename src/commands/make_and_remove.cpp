// mkdir and rddir: prompt, read one word from std::cin as the directory's
// name, make the one platform call, and report "success." or the error
// number.
//
// The name lands in the command loop's own buffer, so the loop's later tests
// see it (that is how a name like "exit" also ends the run). "success.\n" is
// left pending on purpose: it shows up at the next flush point, which users
// know as the line that appears above the next prompt or after the farewell
// text. When no name can be read (the input has ended) nothing is created or
// removed: the buffer still holds the command line, and acting on that would
// make a directory called "mkdir" or remove one the user never named.
#include <iostream>

#include "commands/directory_commands.h"
#include "platform/win32api.h"
#include "standard_input.h"

namespace {

// Called straight after the platform call, so the error number is its own.
void report_outcome(BOOL succeeded) {
  if (succeeded) {
    std::cout << "success.\n";
    return;
  }
  const DWORD error_number = GetLastError();
  std::cout << "Error code = " << error_number << std::endl;
}

}  // namespace

void make_directory(char* command_buffer) {
  std::cout << "Enter path/name of new directory: ";
  if (!read_name(command_buffer)) return;
  report_outcome(CreateDirectoryA(command_buffer, nullptr));
}

// "of remove" is the prompt's own wording: scripts match it.
void remove_directory(char* command_buffer) {
  std::cout << "Enter name of directory of remove: ";
  if (!read_name(command_buffer)) return;
  report_outcome(RemoveDirectoryA(command_buffer));
}
