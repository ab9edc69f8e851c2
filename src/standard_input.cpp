// The two readers of standard input, side by side.
//
// A command line comes in by one raw read, past std::cin; a name comes in
// through std::cin, a word at a time. Each takes bytes the other never sees:
// what std::cin has buffered is not there for the next command read, and a
// command read takes whole lines that std::cin never sees. On POSIX both end
// in ReadFile (std::cin through standard_streams.cpp), which waits for input
// as Windows' reads do, even on a descriptor left non-blocking.

// read_byte_unlocked, which win32api.h (through standard_input.h) gives
// only to the file that asks.
#define TARNWICK_READ_BYTE
#include "standard_input.h"

#include <cstdio>
#include <iomanip>
#include <iostream>

#include "command_buffer.h"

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
//
// A failed read is the end of the input here as everywhere. std::cin does
// not say so when the read failed just as the word filled the buffer (it
// looked one byte past the word), and the C library reads again after a
// failed read, so the failure is taken from stdio's own flag. Once the
// input has ended or failed, nothing more is read from it.
void drop_rest_of_word() {
  std::FILE* const input = stdin;
  if (std::ferror(input) != 0) std::cin.setstate(std::ios::eofbit);
  if (!std::cin.good()) return;
  int next = read_byte_unlocked(input);
  while (next != EOF && !is_white_space(next)) next = read_byte_unlocked(input);
  if (next == EOF) {
    std::cin.setstate(std::ios::eofbit);
    return;
  }
  // A byte that cannot be put back leaves the input in no state to be
  // trusted.
  if (std::ungetc(next, input) == EOF) std::cin.setstate(std::ios::badbit);
}

}  // namespace

DWORD read_command(HANDLE input_handle, char* command_buffer) {
  DWORD byte_count = 0;
  ReadFile(input_handle, command_buffer, command_buffer_size - 1, &byte_count, nullptr);
  command_buffer[byte_count] = '\0';
  return byte_count;
}

bool read_name(char* command_buffer) {
  std::cin >> std::setw(command_buffer_size) >> command_buffer;
  if (std::cin.fail()) return false;
  drop_rest_of_word();
  return true;
}

bool input_has_ended() { return std::cin.eof(); }
