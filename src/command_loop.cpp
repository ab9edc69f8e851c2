// The command loop: one raw read per pass, and the start of what it
// delivered tested against the four command words.
//
// The tests run in a fixed order, each on the buffer's current content, and a
// match does not skip the tests after it. mkdir and rddir read the directory
// name into this same buffer, so a name such as "exit" or "dirs" also runs
// the command it begins with, in the same pass. Scripts rely on that
// chaining; it is kept on purpose.
#include "command_loop.h"

#include <cstring>

#include "command_buffer.h"
#include "commands/directory_commands.h"
#include "standard_input.h"

namespace {

bool starts_with(const char* text, const char* word) {
  return std::strncmp(text, word, std::strlen(word)) == 0;
}

}  // namespace

BOOL command_loop(HANDLE input_handle, HANDLE output_handle) {
  char command_buffer[command_buffer_size];
  for (;;) {
    // Nothing delivered is the end of input or a failed read: leave as "exit"
    // does rather than ask again and again for input that will not come.
    if (read_command(input_handle, command_buffer) == 0) break;
    if (starts_with(command_buffer, "mkdir")) make_directory(command_buffer);
    if (starts_with(command_buffer, "rddir")) remove_directory(command_buffer);
    if (starts_with(command_buffer, "dir")) list_directory("*.*");
    if (starts_with(command_buffer, "exit")) break;
    // The input can also end while a name is read. Leave then too: on a
    // terminal the command reads would go on after Ctrl+D, but every later
    // name prompt would find the input ended and do nothing.
    if (input_has_ended()) break;
  }
  // Straight to the handle, ahead of any text still pending in std::cout.
  static const char farewell[] = "Exit Tarnwick..";
  DWORD written = 0;
  return WriteFile(output_handle, farewell, sizeof farewell - 1, &written, nullptr);
}
