// Fuzzes the whole shell: the command loop, both streams and every command,
// over the in-memory world.
//
// Input: one byte of fault flags (1: writes fail, 2: a search breaks off
// after "." and "..", 4: mkdir fails with 0x80000005), then chunks, each a
// length byte and that many bytes: what one read of standard input gets.
//
// Beyond "no crash" it compares the run with a model of the shell written
// apart from it (shell_model.cpp): the exact bytes written, in their order,
// with every pending text and flush point; the farewell's success; and the
// names given to mkdir and rmdir.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ext/stdio_sync_filebuf.h>
#include <iostream>
#include <string>
#include <vector>

#include "command_loop.h"
#include "memory_world.h"
#include "shell_model.h"

namespace {

// Standard input as C stdio sees it: the same chunks the raw reads take,
// read 512 bytes at a time through a stdio buffer, as on the real platform.
// std::cin reads through this stream, synchronised as the real one is, and
// the shell's own reads of stdin's buffer see the same bytes.
ssize_t read_world(void* /*cookie*/, char* buffer, std::size_t size) {
  const std::string taken = take_input(size);
  std::memcpy(buffer, taken.data(), taken.size());
  return static_cast<ssize_t>(taken.size());
}

// std::cout as the real one is: a 512-byte buffer of pending text that goes
// to the world's output when it is flushed or when one more byte comes; or
// that fails like a full disk.
class world_output : public std::streambuf {
 public:
  world_output() { setp(buffer_, buffer_ + sizeof buffer_); }

 protected:
  int_type overflow(int_type c) override {
    if (!write_out()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return write_out() ? 0 : -1; }

 private:
  bool write_out() {
    if (world.fail_writes) return false;
    world.output.append(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + sizeof buffer_);
    return true;
  }
  char buffer_[512];
};

[[noreturn]] void fail(const char* why, const std::string& expected, const std::string& actual) {
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::cerr << "fuzz check failed: " << why << ", from byte " << at
            << "\n  expected: " << expected.substr(at, 120)
            << "\n  actual:   " << actual.substr(at, 120) << "\n";
  __builtin_trap();
}

std::string joined(const std::vector<std::string>& names) {
  std::string all;
  for (const std::string& name : names) all += name + "\n";
  return all;
}

// The shell's run against the model's: every byte written, in order, the
// farewell's success and the names given to the platform.
void compare_with_model(const model_world& before, BOOL farewell_written) {
  model_world answered = before;
  answered.answers = world.answers;
  const model_session expected = predict_session(answered);
  if (expected.output != world.output) fail("output", expected.output, world.output);
  if (expected.farewell_written != (farewell_written != 0)) fail("farewell result", "", "");
  if (expected.names != world.names_touched)
    fail("names given to the platform", joined(expected.names), joined(world.names_touched));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  world = memory_world();
  world.fail_writes = (data[0] & 1) != 0;
  world.fail_next_search = (data[0] & 2) != 0;
  world.fail_mkdir = (data[0] & 4) != 0;
  for (std::size_t at = 1; at < size;) {
    const std::size_t length = data[at++];
    const std::size_t taken = length < size - at ? length : size - at;
    world.chunks.emplace_back(reinterpret_cast<const char*>(data + at), taken);
    at += taken;
  }
  world.entries = {{"docs", -1}, {"docs/inner", -1}, {"a.txt", 900}, {"big", 4294967301LL}};

  static char input_buffer[512];
  cookie_io_functions_t reading = {read_world, nullptr, nullptr, nullptr};
  std::FILE* input = fopencookie(nullptr, "r", reading);
  std::setvbuf(input, input_buffer, _IOFBF, sizeof input_buffer);
  std::FILE* const saved_stdin = stdin;
  stdin = input;
  __gnu_cxx::stdio_sync_filebuf<char> input_stream(input);
  world_output output;
  std::streambuf* saved_input = std::cin.rdbuf(&input_stream);
  std::streambuf* saved_output = std::cout.rdbuf(&output);
  std::cin.clear();
  std::cout.clear();

  model_world before;
  before.chunks = world.chunks;
  before.entries = world.entries;
  before.writes_fail = world.fail_writes;
  before.search_breaks_off = world.fail_next_search;
  const BOOL farewell_written =
      command_loop(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE));
  std::cout.flush();  // the end of the process
  compare_with_model(before, farewell_written);

  std::cin.rdbuf(saved_input);
  std::cout.rdbuf(saved_output);
  stdin = saved_stdin;
  std::fclose(input);
  return 0;
}
