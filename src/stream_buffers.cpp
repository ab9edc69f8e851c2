// The two formatted streams' buffers, and when their text moves.
//
// std::cout and std::cin stay synchronised with C stdio, so their buffers are
// the stdio buffers of stdout and stdin, given here: 512 bytes each and fully
// buffered, whatever descriptor 1 is. A "\n" in inserted text therefore never
// flushes, not even on a terminal; text goes out only when a line is ended
// with std::endl, on an explicit flush, when std::cin is about to read (the
// tie), when the buffer overflows, and at the normal end of the process.
#include "stream_buffers.h"

#include <cstdio>
#include <iostream>

void set_up_stream_buffers() {
  // Static so that they outlive the stdio clean-up at the end of the process.
  static char output_buffer[512];
  static char input_buffer[512];
  std::cin.tie(&std::cout);
  // A stream that cannot have its buffer is of no use: output then fails as
  // after a failed write, and input ends. glibc refuses only a bad mode or
  // size, and these are fixed.
  if (std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer) != 0) {
    std::cout.setstate(std::ios::badbit);  // GCOVR_EXCL_LINE: setvbuf with a fixed mode and size
  }
  if (std::setvbuf(stdin, input_buffer, _IOFBF, sizeof input_buffer) != 0) {
    std::cin.setstate(std::ios::eofbit | std::ios::failbit);  // GCOVR_EXCL_LINE: the same
  }
}
