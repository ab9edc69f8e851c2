// A model of the shell, written apart from it, for the fuzz target to
// compare the real shell with: from the chunks its standard input delivers
// and the answers the platform gives, it tells the exact bytes the shell
// must write, in their order, and the names it must give the platform.
#ifndef TARNWICK_TESTS_FUZZ_SHELL_MODEL_H
#define TARNWICK_TESTS_FUZZ_SHELL_MODEL_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct model_world {
  std::vector<std::string> chunks;  // what each read of standard input gets
  // The current directory's tree: path -> size, or -1 for a directory.
  std::map<std::string, long long> entries;
  // What the platform answered each mkdir and rmdir, in order: 0 for
  // success, else the error number.
  std::vector<std::uint32_t> answers;
  bool writes_fail = false;
  bool search_breaks_off = false;  // after "." and ".."
};

struct model_session {
  std::string output;  // every byte written, the farewell text among them
  bool farewell_written = false;
  std::vector<std::string> names;  // given to mkdir and rmdir, in order
};

model_session predict_session(const model_world& world);

#endif
