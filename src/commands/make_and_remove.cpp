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
#include <cstdio>
#include <iomanip>
#include <iostream>

#include "command_buffer.h"
#include "commands/directory_commands.h"
#include "platform/win32api.h"

namespace {

// The six bytes the input stream takes for white space: blank, and tab, LF,
// vertical tab, form feed and CR (0x09-0x0D).
bool is_white_space(int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

// A word too long for the buffer is cut at its room; the rest of it is
// dropped, so that it does not turn up as the next command's name. Whether
// the word goes on is told by the byte the stream holds next, not by the
// stored text's length: a NUL inside the word ends the stored text early.
// After a whole word that byte is the white space that ended it, already
// buffered, and it stays unread.
//
// std::cin reads through C stdio's buffer for standard input, so the rest is
// dropped there, straight from the buffer: through std::cin every byte would
// also flush std::cout (the tie), for what may be gigabytes.
void drop_rest_of_word() {
  if (!std::cin.good()) return;
  std::FILE* const input = stdin;
  int next = getc_unlocked(input);
  while (next != EOF && !is_white_space(next)) next = getc_unlocked(input);
  if (next == EOF) {
    std::cin.setstate(std::ios::eofbit);
    return;
  }
  // A byte that cannot be put back leaves the input in no state to be
  // trusted.
  if (std::ungetc(next, input) == EOF) std::cin.setstate(std::ios::badbit);
}

// Shows the prompt and reads the name; false when no word was stored.
bool read_name(const char* prompt, char* command_buffer) {
  std::cout << prompt;
  std::cin >> std::setw(command_buffer_size) >> command_buffer;
  if (std::cin.fail()) return false;
  drop_rest_of_word();
  return true;
}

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
  if (!read_name("Enter path/name of new directory: ", command_buffer)) return;
  report_outcome(CreateDirectoryA(command_buffer, nullptr));
}

// "of remove" is the prompt as users have always seen it.
void remove_directory(char* command_buffer) {
  if (!read_name("Enter name of directory of remove: ", command_buffer)) return;
  report_outcome(RemoveDirectoryA(command_buffer));
}
