// std::cin and std::cout over ReadFile and WriteFile.
//
// glibc's stdio takes "try again" from a descriptor another program made
// non-blocking for the end of the input or a failed write; Windows' C
// runtime reads and writes through the handle's own calls, which wait. So
// each stream here is a stdio stream whose reads and writes are ReadFile
// and WriteFile on the standard descriptors: every read of the input, the
// command loop's and the name's, waits in the same place, and so does
// every write.
#include "platform/standard_streams.h"

#include <cstdio>
#include <ext/stdio_sync_filebuf.h>
#include <iostream>
#include <new>

#include "descriptors.h"

namespace {

ssize_t read_standard_input(void* /*cookie*/, char* buffer, std::size_t size) {
  DWORD got = 0;
  if (!ReadFile(handle_from_descriptor(0), buffer, static_cast<DWORD>(size), &got, nullptr)) {
    return -1;
  }
  return static_cast<ssize_t>(got);
}

// stdio takes a count short of the request for a failed write.
ssize_t write_standard_output(void* /*cookie*/, const char* buffer, std::size_t size) {
  DWORD put = 0;
  if (!WriteFile(handle_from_descriptor(1), buffer, static_cast<DWORD>(size), &put, nullptr)) {
    return 0;
  }
  return static_cast<ssize_t>(put);
}

using sync_buffer = __gnu_cxx::stdio_sync_filebuf<char>;

// The stream buffers live as long as the process, in storage of their own:
// the C++ runtime flushes std::cout after every static object of ours is
// gone, and storage that is no allocation cannot be refused.
alignas(sync_buffer) unsigned char input_buffer_storage[sizeof(sync_buffer)];
alignas(sync_buffer) unsigned char output_buffer_storage[sizeof(sync_buffer)];

// With no memory for the stdio stream there is no stream that waits: the
// plain one would take a descriptor another program made non-blocking for
// the end of the input, or drop what it writes. So the stream is then of no
// use, as one that cannot have its buffer (stream_buffers.cpp): output
// fails as after a failed write, and input ends. The raw reads and writes
// go on, and they wait.
void read_and_write_through(std::ios& stream, std::FILE*& standard, std::FILE* replacement,
                            void* storage, std::ios::iostate unusable) {
  if (replacement == nullptr) {
    stream.setstate(unusable);  // GCOVR_EXCL_LINE: no row fails fopencookie; fuzz_syscalls does
    return;                     // GCOVR_EXCL_LINE: the same
  }
  standard = replacement;
  stream.rdbuf(new (storage) sync_buffer(replacement));
}

}  // namespace

void attach_streams_to_handles() {
  const cookie_io_functions_t input = {read_standard_input, nullptr, nullptr, nullptr};
  const cookie_io_functions_t output = {nullptr, write_standard_output, nullptr, nullptr};
  read_and_write_through(std::cin, stdin, fopencookie(nullptr, "r", input), input_buffer_storage,
                         std::ios::eofbit | std::ios::failbit);
  read_and_write_through(std::cout, stdout, fopencookie(nullptr, "w", output),
                         output_buffer_storage, std::ios::badbit);
}
