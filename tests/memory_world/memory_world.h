// The one in-memory world the shell runs in under test: its standard input
// as a list of chunks, everything it writes, a small directory tree, the
// faults to inject (world_faults.h), and a line for every platform call it
// makes. The in-memory kernel32 (memory_kernel32.cpp) answers from it; the
// fuzz target (tests/fuzz/fuzz_shell.cpp) and the fake program the fake
// rows start (tests/fake_platform/fake_program.cpp) each fill it, run the
// shell over it (shell_process.h) and read it after.
#ifndef TARNWICK_TESTS_MEMORY_WORLD_MEMORY_WORLD_H
#define TARNWICK_TESTS_MEMORY_WORLD_MEMORY_WORLD_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "world_faults.h"

struct memory_world {
  std::vector<std::string> chunks;  // what each read of standard input gets
  std::size_t chunk = 0;
  std::size_t offset = 0;
  std::string output;  // every byte written, in the order written
  // Directory tree under the current directory: path -> entry.
  std::map<std::string, world_entry> entries;
  world_faults faults;
  // Beyond the fuzz input's faults, for the fake rows: the last error before
  // any call sets it; every CreateDirectoryA or RemoveDirectoryA failing
  // with a number of the row's (0: none); the current directory being the
  // root, which lists no "." or ".."; and the place of a name in a listing
  // (names without one come after, in name order).
  unsigned last_error_at_start = 0;
  unsigned make_error = 0;
  unsigned remove_error = 0;
  bool at_root = false;
  std::map<std::string, unsigned> listing_place;
  std::vector<std::string> calls;  // one line per platform call
  unsigned reads = 0;
  unsigned writes = 0;
  unsigned directory_calls = 0;
  bool exited = false;  // ExitProcess was called
};

extern memory_world world;

// A new process: no last error, no open search.
void reset_platform();

// Whether a search is still open, which at the end of a run is a finding.
bool search_is_open();

// Reports something no platform would let pass, and stops the run.
[[noreturn]] void finding(const std::string& what);

#endif
