// The world below the POSIX stand-in, for the system-call fuzz target: the
// system calls the stand-in makes, answered from memory with the faults the
// kernel gives (interrupted and would-block calls, short writes, every errno
// a call can return, an empty directory, a root), and a C library with no
// memory for a stdio stream. The target links the stand-in's own code, and
// the linker sends its system calls here (-Wl,--wrap=read and so on), and
// fopencookie; outside a run they go to the C library.
#ifndef TARNWICK_TESTS_FUZZ_SYSCALLS_KERNEL_H
#define TARNWICK_TESTS_FUZZ_SYSCALLS_KERNEL_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct kernel_entry {
  bool directory = false;
  long long size = 0;
  unsigned mode = 0;        // permission bits
  bool link = false;        // a symbolic link: to a directory, or dangling
  bool dangling = false;    // a link to nothing
  bool to_current = false;  // a link to the current directory (".")
  unsigned long inode = 0;
};

// What one kernel32-level read or write meets at its system calls: the
// transient faults, in order, before it goes through (EINTR, EAGAIN, and for
// a write a short count: -1 - k for k bytes, k from 0), then a lasting errno
// (0: none).
struct call_faults {
  std::vector<int> transient;
  int lasting = 0;
};

struct kernel_world {
  bool active = false;  // a run is going on: the calls are the world's

  // Standard input, chunk by chunk as each read gets it; standard output.
  std::vector<std::string> chunks;
  std::size_t chunk = 0;
  std::size_t offset = 0;
  std::string output;

  // The current directory's tree, by path below it.
  std::map<std::string, kernel_entry> tree;
  unsigned long next_inode = 10;
  bool at_root = false;
  bool directory_gone = false;   // removed under the shell: holds nothing
  bool untyped_entries = false;  // the file system gives no entry types
  unsigned umask = 0;
  bool input_closed = false;
  bool output_closed = false;
  bool error_closed = false;
  bool no_descriptors = false;     // an open-file limit of 0
  bool waits_interrupted = false;  // every wait is interrupted once first
  // No memory for a stdio stream (fopencookie): 1 the input's, 2 the output's.
  unsigned streams_without_memory = 0;

  // Faults by the kernel32 call's number (from 1) for reads and writes, and
  // by the system call's number for the others.
  std::map<unsigned, call_faults> read_faults;
  std::map<unsigned, call_faults> write_faults;
  std::map<unsigned, int> mkdir_faults;
  std::map<unsigned, int> rmdir_faults;
  std::map<unsigned, int> readdir_faults;
  std::map<unsigned, int> lookup_faults;  // fstatat of an entry
  std::map<unsigned, int> open_faults;    // open of the current directory, opendir

  // Counters, and the call in progress.
  unsigned reads = 0;
  unsigned writes = 0;
  unsigned mkdirs = 0;
  unsigned rmdirs = 0;
  unsigned readdirs = 0;
  unsigned lookups = 0;
  unsigned opens = 0;
  call_faults* current = nullptr;  // the read's or write's faults, while it runs
  bool current_lasting_used = false;
  std::size_t current_step = 0;
  bool wait_interrupted_once = false;

  // What the last mkdir or rmdir did: whether one was made in the call, and
  // its errno (0 when it went through).
  bool directory_call_made = false;
  int directory_call_errno = 0;

  // Descriptors the world has given out (3 and up, or 0-2 when closed).
  std::map<int, bool> open_descriptors;  // descriptor -> is a directory stream's

  // What the last calls gave, for the kernel32 calls' checks: the bytes of
  // the last read, the path of the last directory made, and for the current
  // search what each readdir gave, the entries whose look failed, and the
  // errno of a failed readdir or open.
  std::string delivered;
  std::string made_path;
  std::vector<std::string> handed_out;
  std::vector<std::string> failed_lookups;
  int readdir_errno = 0;
  int open_errno = 0;

  bool exited = false;
  int exit_code = 0;
};

extern kernel_world kernel;

// Stops the run with a finding the fuzzer reports.
[[noreturn]] void finding(const std::string& what);

// The stat of an entry as the world gives it, for checks of a listing:
// false when it cannot be looked at (a dangling link).
bool world_lookup(const std::string& name, kernel_entry* entry);

// Whether a directory is there at path, following links, and not removed.
bool world_directory_in_place(const std::string& path);

#endif
