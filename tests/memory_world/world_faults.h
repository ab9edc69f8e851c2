// What a world the shell runs in holds and how it fails, as the in-memory
// world (memory_world.h) takes it and a model of the shell may read it: an
// entry of the directory tree, and the faults a run injects.
#ifndef TARNWICK_TESTS_MEMORY_WORLD_WORLD_FAULTS_H
#define TARNWICK_TESTS_MEMORY_WORLD_WORLD_FAULTS_H

#include <cstdint>

struct world_entry {
  long long size;  // 0 for a directory
  std::uint32_t attributes;
  bool operator==(const world_entry& other) const {
    return size == other.size && attributes == other.attributes;
  }
};

// The kinds of injected directory-call failure, each by the key of the
// number it fails with in docs/errors.tsv; the last is no Windows number
// but one past 2^31, which must print unsigned.
constexpr const char* injected_error_keys[] = {
    "permission_missing", "directory_in_use", "current_directory",   "disk_full",
    "device_failed",      "out_of_memory",    "too_many_open_files", "link_loop",
    "argument_refused",   "past_2_31"};
constexpr unsigned injected_error_kinds = sizeof injected_error_keys / sizeof *injected_error_keys;
constexpr std::uint32_t injected_past_2_31 = 0x80000005u;

struct world_faults {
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

// Whether the k-th call (from 1) of a kind fails under a mask of failing
// calls; the world and a model both go by it.
inline bool call_fails(std::uint8_t mask, unsigned k) {
  if (k == 0) return false;
  return k <= 8 ? ((mask >> (k - 1)) & 1) != 0 : (mask & 0x80) != 0;
}

#endif
