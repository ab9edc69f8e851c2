// A model of the shell, written apart from it, for the fuzz target to
// compare the real shell with: from the chunks its standard input delivers,
// the directory tree and the faults the platform has, it tells every
// platform call the shell must make, in order (what is read and written,
// with the sizes, the directory calls and the search calls), the exact
// bytes written, the error numbers printed, the tree left behind and how
// the process ends. It knows the error numbers only from docs/errors.tsv,
// and of the world it knows only what a run holds and how it fails
// (world_faults.h).
#ifndef TARNWICK_TESTS_FUZZ_SHELL_MODEL_H
#define TARNWICK_TESTS_FUZZ_SHELL_MODEL_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "memory_world/world_faults.h"

struct model_world {
  std::vector<std::string> chunks;  // what each read of standard input gets
  // The current directory's tree: path -> entry.
  std::map<std::string, world_entry> entries;
  world_faults faults;
};

struct model_session {
  std::vector<std::string> calls;              // one line per platform call, in order
  std::string output;                          // every byte written, the farewell among them
  std::map<std::string, world_entry> entries;  // the tree at the end
  bool exited = false;                         // ended by ExitProcess, not by main's return
  unsigned status = 0;                         // main's result, or ExitProcess's code
};

model_session predict_session(const model_world& world);

#endif
