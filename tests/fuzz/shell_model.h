// A model of the shell, written apart from it, for the fuzz target to
// compare the real shell with: from the chunks its standard input delivers,
// the directory tree and the faults the platform has, it tells every
// platform call the shell must make, in order (what is read and written,
// with the sizes, the directory calls and the search calls), the exact
// bytes written, the error numbers printed, the tree left behind and how
// the process ends. It knows the error numbers only from docs/errors.tsv.
#ifndef TARNWICK_TESTS_FUZZ_SHELL_MODEL_H
#define TARNWICK_TESTS_FUZZ_SHELL_MODEL_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct model_entry {
  long long size;  // 0 for a directory
  std::uint32_t attributes;
  bool operator==(const model_entry& other) const {
    return size == other.size && attributes == other.attributes;
  }
};

// How many kinds of injected directory-call failure there are; the world
// gives kind k its own constant, the model its number from the list.
constexpr unsigned injected_error_kinds = 10;

struct model_faults {
  bool search_fails = false;                 // FindFirstFileA fails
  bool input_closed = false;                 // descriptor 0 closed
  bool output_closed = false;                // descriptor 1 closed
  bool one_handle = false;                   // GetStdHandle gives the input's handle for both
  std::uint8_t writes_failing = 0;           // bit k: write k+1 fails; bit 7 also every later one
  unsigned read_failing = 0;                 // that read (from 1) fails; 0 none
  unsigned listing_breaks_after = 0;         // FindNextFileA fails after that many entries; 0 never
  std::uint8_t directory_calls_failing = 0;  // as writes_failing, for mkdir and rddir
  unsigned injected_kind = 0;                // below injected_error_kinds
};

struct model_world {
  std::vector<std::string> chunks;  // what each read of standard input gets
  // The current directory's tree: path -> entry.
  std::map<std::string, model_entry> entries;
  model_faults faults;
};

struct model_session {
  std::vector<std::string> calls;              // one line per platform call, in order
  std::string output;                          // every byte written, the farewell among them
  std::map<std::string, model_entry> entries;  // the tree at the end
  bool exited = false;                         // ended by ExitProcess, not by main's return
  unsigned status = 0;                         // main's result, or ExitProcess's code
};

// Whether the k-th call (from 1) of a kind fails under a mask of failing
// calls; the world and the model both go by it.
inline bool call_fails(std::uint8_t mask, unsigned k) {
  if (k == 0) return false;
  return k <= 8 ? ((mask >> (k - 1)) & 1) != 0 : (mask & 0x80) != 0;
}

model_session predict_session(const model_world& world);

#endif
