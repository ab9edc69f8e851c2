// The world the fuzzed shell lives in: its standard input as a list of
// chunks, everything it writes, a small directory tree, and the faults to
// inject. Shared by the in-memory kernel32 and the fuzz target.
#ifndef TARNWICK_TESTS_FUZZ_MEMORY_WORLD_H
#define TARNWICK_TESTS_FUZZ_MEMORY_WORLD_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

struct memory_world {
  std::vector<std::string> chunks;  // what each read of standard input gets
  std::size_t chunk = 0;
  std::size_t offset = 0;
  std::string output;  // raw writes and stream text, in the order written
  // Directory tree under the current directory: path -> size, or -1 for a
  // directory.
  std::map<std::string, long long> entries;
  std::vector<std::string> names_touched;  // names created or removed
  std::vector<unsigned> answers;           // each of their calls' error, 0 for success
  bool fail_writes = false;
  bool fail_next_search = false;
  bool fail_mkdir = false;
};

extern memory_world world;

// Takes at most limit bytes of the current chunk; empty at the end of input.
std::string take_input(std::size_t limit);

#endif
