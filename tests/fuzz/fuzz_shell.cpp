// Fuzzes the whole shell: the command loop, both streams and every command,
// over the in-memory world.
//
// Input: one byte of fault flags (1: writes fail, 2: a search breaks off
// after "." and "..", 4: mkdir fails with 0x80000005), then chunks, each a
// length byte and that many bytes: what one read of standard input gets.
//
// Beyond "no crash" it checks that everything written is made of the
// shell's own texts, listed names and numbers, and that the names given to
// mkdir and rmdir are, one by one, the words the input stream read, each cut
// to the buffer's room and read up to its first NUL.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ext/stdio_sync_filebuf.h>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "command_loop.h"
#include "memory_world.h"

namespace {

// Standard input as C stdio sees it: the same chunks the raw reads take,
// read 512 bytes at a time through a stdio buffer, as on the real platform.
// std::cin reads through this stream, synchronised as the real one is, and
// the shell's own reads of stdin's buffer see the same bytes.
ssize_t read_world(void* /*cookie*/, char* buffer, std::size_t size) {
  const std::string taken = take_input(size);
  std::memcpy(buffer, taken.data(), taken.size());
  world.streamed_in += taken;
  return static_cast<ssize_t>(taken.size());
}

// std::cout appends to the world's output, or fails like a full disk.
class world_output : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (world.fail_writes) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) world.output += static_cast<char>(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    if (world.fail_writes) return 0;
    world.output.append(text, static_cast<std::size_t>(count));
    return count;
  }
};

void fail(const char* why, const std::string& at) {
  std::cerr << "fuzz check failed: " << why << " at: " << at.substr(0, 80) << "\n";
  __builtin_trap();
}

bool is_space(char c) { return std::strchr(" \t\n\v\f\r", c) != nullptr && c != '\0'; }

bool take(const std::string& text, std::size_t& at, const char* word) {
  const std::size_t length = std::strlen(word);
  if (text.compare(at, length, word) != 0) return false;
  at += length;
  return true;
}

bool take_number_line(const std::string& text, std::size_t& at, const char* end) {
  const std::size_t start = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  if (at == start || at - start > 20) return false;
  return take(text, at, end);
}

void check_output(const std::string& text, const std::set<std::string>& names, bool farewell) {
  std::size_t at = 0;
  const std::size_t end = farewell ? text.size() - 15 : text.size();
  if (farewell && text.compare(end, 15, "Exit Tarnwick..") != 0) fail("no farewell", text);
  while (at < end) {
    if (take(text, at, "Enter path/name of new directory: ")) continue;
    if (take(text, at, "Enter name of directory of remove: ")) continue;
    if (take(text, at, "success.\n")) continue;
    if (take(text, at, "Error code = ")) {
      if (!take_number_line(text, at, "\n")) fail("bad error line", text.substr(at));
      continue;
    }
    const std::size_t line_end = text.find('\n', at);
    if (line_end == std::string::npos || line_end >= end) fail("unknown text", text.substr(at));
    const std::string line = text.substr(at, line_end - at);
    if (line.compare(0, 11, "Directory :") == 0) {
      if (names.count(line.substr(11)) == 0) fail("unknown directory", line);
      at = line_end + 1;
      continue;
    }
    const std::size_t tab = line.find("\t(");
    if (tab == std::string::npos || names.count(line.substr(0, tab)) == 0) fail("bad line", line);
    at += tab + 2;
    if (!take_number_line(text, at, ")\n")) fail("bad size", line);
  }
}

// The names the input stream hands out, in order: each whole word of what it
// took (white space ends a word, a NUL does not), cut to the buffer's room
// of 1000 bytes, and read up to its first NUL. A dropped rest never starts
// a name of its own.
std::vector<std::string> words_as_cut(const std::string& streamed) {
  std::vector<std::string> names;
  std::size_t at = 0;
  for (;;) {
    while (at < streamed.size() && is_space(streamed[at])) ++at;
    if (at == streamed.size()) return names;
    const std::size_t start = at;
    while (at < streamed.size() && !is_space(streamed[at])) ++at;
    const std::string cut = streamed.substr(start, std::min<std::size_t>(at - start, 1000));
    names.push_back(cut.substr(0, cut.find('\0')));
  }
}

// Every name given to mkdir or rmdir is the next word the stream handed
// out, as it was cut: never the command line, and never bytes of a rest
// that should have been dropped.
void check_names_touched() {
  const std::vector<std::string> words = words_as_cut(world.streamed_in);
  if (world.names_touched.size() > words.size()) fail("more names than words", "");
  for (std::size_t i = 0; i < world.names_touched.size(); ++i) {
    if (world.names_touched[i] != words[i])
      fail("name is not the next word", world.names_touched[i]);
  }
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

  std::set<std::string> names = {".", ".."};
  for (const auto& entry : world.entries) names.insert(entry.first);
  const BOOL farewell_written =
      command_loop(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE));
  std::cout.flush();
  for (const std::string& name : world.names_touched) names.insert(name);

  if ((farewell_written != 0) == world.fail_writes) fail("wrong farewell result", "");
  check_output(world.output, names, farewell_written != 0);
  check_names_touched();

  std::cin.rdbuf(saved_input);
  std::cout.rdbuf(saved_output);
  stdin = saved_stdin;
  std::fclose(input);
  return 0;
}
