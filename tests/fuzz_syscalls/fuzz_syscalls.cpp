// Fuzzes the POSIX stand-in's own code with the shell over it: main's body,
// the streams, the command loop and the commands, and all of
// src/platform/posix/, whose system calls the world below answers
// (kernel.cpp), with the faults the kernel gives.
//
// Each input is run twice, as two processes: once with its transient
// faults (interrupted and would-block calls, one or many in a row, waits
// interrupted, short writes of any length, writes of 0) and once without
// them. The two must give the same output, kernel32 calls and tree, and end
// the same way: the stand-in's reads and writes carry such faults for the
// shell. Within each run every kernel32 call of the stand-in is checked
// against what the world did below it: a read gives the bytes the world
// gave and a write puts out exactly its bytes, or each fails as the world
// failed it, with the number tests/errno_numbers.tsv gives for that errno
// (the stand-in's table is not asked); a new directory has every
// permission the umask leaves; a listing hands out every entry the
// directory gave as the world holds it, but "." and ".." at the root; a
// search ends with the number for what ended it; nothing is read after
// the input ended or failed; no descriptor is left open; only a name that,
// not followed, is the current directory is refused as the current one;
// and no stream reads or writes the process's own descriptors past the
// world's waits.
//
// Input: three bytes of settings, then fault records, then chunks of input.
//   byte 0: 1 at the root, 2 the directory removed under the shell (empty),
//           4 descriptor 0 closed, 8 descriptor 1 closed, 16 an open-file
//           limit of 0, 32 no entry types from readdir, 64 descriptor 2
//           closed, 128 every wait interrupted once
//   byte 1: the umask (0-0377)
//   byte 2: how many fault records follow (at most 32), three bytes each:
//           kind, number (of the kernel32 read or write, or of that system
//           call), value:
//     0 read / 1 write transient faults: 1 + (value & 7) of them, bits 3-4
//       the pattern (EINTR, EAGAIN, alternating from either)
//     2 a short write of value bytes (0: a write of 0), after those faults
//     3 read / 4 write failing for good, 5 mkdir, 6 rmdir: errno by value
//     7 value % 3: a readdir, an entry's look or an open failing, errno by
//       value / 3; with number 0, no memory for the stdio stream of the
//       input (value & 1) and of the output (value & 2)
//   then chunks as fuzz_shell's: a length byte and that many bytes, or 255
//   and a two-byte length (high byte first).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "kernel.h"
#include "memory_world/documented_errors.h"
#include "memory_world/input_chunks.h"
#include "memory_world/shell_process.h"
#include "platform/posix/kernel32_posix.h"
#include "platform/posix/win32_errors.h"

// The stand-in's own kernel32 calls, compiled under these names (CMake) so
// that each call the shell and the streams make passes the checks below.
BOOL stand_in_ReadFile(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
BOOL stand_in_WriteFile(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
BOOL stand_in_CreateDirectoryA(LPCSTR, LPSECURITY_ATTRIBUTES);
BOOL stand_in_RemoveDirectoryA(LPCSTR);
HANDLE stand_in_FindFirstFileA(LPCSTR, LPWIN32_FIND_DATAA);
BOOL stand_in_FindNextFileA(HANDLE, LPWIN32_FIND_DATAA);
BOOL stand_in_FindClose(HANDLE);

namespace {

// The errno each call may meet, as the fault records pick them.
const int read_errnos[] = {EIO, EINVAL, EBADF, EISDIR, EFAULT};
const int write_errnos[] = {EIO,    ENOSPC, EDQUOT, EFBIG,  EPIPE,
                            EINVAL, EBADF,  EPERM,  EFAULT, EDESTADDRREQ};
const int mkdir_errnos[] = {EACCES, EPERM,        EROFS, EEXIST, ENOENT, ENOTDIR, ENOSPC, EDQUOT,
                            ENOMEM, ENAMETOOLONG, ELOOP, EMLINK, EFAULT, EINVAL,  EIO};
const int rmdir_errnos[] = {EACCES,  EPERM,  EBUSY,        EROFS, ENOTEMPTY, EEXIST, ENOENT,
                            ENOTDIR, ENOMEM, ENAMETOOLONG, ELOOP, EINVAL,    EIO,    EFAULT};
const int readdir_errnos[] = {EIO, ENOENT, EINVAL, ENOMEM, EFAULT, ENOTDIR};
const int lookup_errnos[] = {EACCES, ENOENT, ELOOP, ENAMETOOLONG, ENOMEM, ENOTDIR, EOVERFLOW, EIO};
const int open_errnos[] = {EMFILE, ENFILE, EACCES, ENOMEM, ENOENT, EIO, ELOOP};

template <std::size_t count>
int pick(const int (&errnos)[count], unsigned value) {
  return errnos[value % count];
}

// A kernel32 call that failed must say why with this number.
void expect_number(const char* call, DWORD expected) {
  if (GetLastError() != expected) {
    finding(std::string(call) + " failed with " + std::to_string(GetLastError()) + ", not " +
            std::to_string(expected));
  }
}

// One run's world as the input sets it, before any call.
kernel_world start_world;

// What a run leaves, for the two runs to be compared.
struct run_result {
  std::vector<std::string> calls;  // the kernel32 calls, each with its answer
  std::string output;
  std::map<std::string, std::string> tree;
  bool exited = false;
  unsigned status = 0;
};

std::vector<std::string> calls;
bool input_done = false;
unsigned searches_open = 0;

void record(const std::string& line) { calls.push_back(line); }

const char* truth(BOOL value) { return value ? " TRUE" : " FALSE"; }

}  // namespace

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
  if (input_done) finding("a read after the input had ended or failed");
  static call_faults none;
  const auto found = kernel.read_faults.find(++kernel.reads);
  kernel.current = found == kernel.read_faults.end() ? &none : &found->second;
  kernel.current_step = 0;
  kernel.current_lasting_used = false;
  kernel.delivered.clear();
  const bool standard = hFile == reinterpret_cast<HANDLE>(0) && !kernel.input_closed;
  const int lasting = kernel.current->lasting;
  const BOOL read =
      stand_in_ReadFile(hFile, lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead, lpOverlapped);
  kernel.current = nullptr;
  record("ReadFile " + std::to_string(nNumberOfBytesToRead) + truth(read) + " " +
         std::to_string(*lpNumberOfBytesRead));
  if (!standard || lasting != 0) {
    if (read || *lpNumberOfBytesRead != 0) finding("a read the system failed gave bytes");
    if (standard) expect_number("ReadFile", errno_number(lasting));
  } else if (!read) {
    finding("a read failed that only met transient faults");
  } else if (*lpNumberOfBytesRead != kernel.delivered.size() ||
             std::memcmp(lpBuffer, kernel.delivered.data(), kernel.delivered.size()) != 0) {
    finding("a read gave other bytes than the system's");
  }
  if (!read || *lpNumberOfBytesRead == 0) input_done = true;
  return read;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  static call_faults none;
  const auto found = kernel.write_faults.find(++kernel.writes);
  kernel.current = found == kernel.write_faults.end() ? &none : &found->second;
  kernel.current_step = 0;
  kernel.current_lasting_used = false;
  const std::size_t before = kernel.output.size();
  const bool standard = hFile == reinterpret_cast<HANDLE>(1) && !kernel.output_closed;
  const int lasting = kernel.current->lasting;
  const BOOL written = stand_in_WriteFile(hFile, lpBuffer, nNumberOfBytesToWrite,
                                          lpNumberOfBytesWritten, lpOverlapped);
  kernel.current = nullptr;
  record("WriteFile " + std::to_string(nNumberOfBytesToWrite) + truth(written));
  const std::string wanted(static_cast<const char*>(lpBuffer), nNumberOfBytesToWrite);
  if (!standard || lasting != 0) {
    if (written || kernel.output.size() != before) finding("a write the system failed wrote");
    if (standard) expect_number("WriteFile", errno_number(lasting));
  } else if (!written) {
    finding("a write failed that only met transient faults");
  } else if (kernel.output.compare(before, std::string::npos, wanted) != 0 ||
             *lpNumberOfBytesWritten != nNumberOfBytesToWrite) {
    finding("a write put out other bytes than its own: \"" + kernel.output.substr(before, 80) +
            "\" for \"" + wanted.substr(0, 80) + "\"");
  }
  return written;
}

namespace {

// A name rmdir found no directory where the world holds a file (or a
// link) at the name itself, not followed: the name is a file, or, written
// with a trailing separator as if it were a directory, not a valid one.
// Gives the key of that error in docs/errors.tsv.
const char* file_at_name(const std::string& name, int error) {
  if (error != ENOTDIR) return nullptr;
  std::string path = name;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat status;
  if (lstat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return nullptr;
  return path.size() < name.size() ? "name_not_valid" : "name_is_file";
}

// Whether the name, its "." and ".." parts read in its text as Windows
// reads them and nothing followed, is the current directory itself: at the
// root, ".." climbs nowhere. (The world's current directory has no absolute
// name.)
bool names_current_directory(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  std::size_t depth = 0;
  std::size_t above = 0;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") {
      if (depth > 0) {
        --depth;
      } else if (!kernel.at_root) {
        ++above;
      }
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return depth == 0 && above == 0;
}

// Windows tells a missing last part (2) from a missing way to it (3): a
// mkdir refused with ENOENT under a directory that is there is the former.
DWORD mkdir_number(int error, const std::string& path) {
  if (error != ENOENT || path.empty()) return errno_number(error);
  const std::size_t slash = path.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  return world_directory_in_place(parent) ? documented_error("no_such_name") : errno_number(error);
}

}  // namespace

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  kernel.directory_call_made = false;
  const BOOL made = stand_in_CreateDirectoryA(lpPathName, lpSecurityAttributes);
  record(std::string("CreateDirectoryA ") + lpPathName + truth(made));
  if (!kernel.directory_call_made) {
    if (made || std::strlen(lpPathName) <= MAX_PATH) {
      finding("CreateDirectoryA answered without asking the system");
    }
    expect_number("CreateDirectoryA", documented_error("name_too_long"));
  } else if (kernel.directory_call_errno != 0) {
    if (made) finding("CreateDirectoryA succeeded where mkdir failed");
    expect_number("CreateDirectoryA", mkdir_number(kernel.directory_call_errno, kernel.made_path));
  } else if (!made) {
    finding("CreateDirectoryA failed where mkdir made the directory");
  } else if (kernel.tree[kernel.made_path].mode != (0777 & ~kernel.umask)) {
    finding("a new directory without every permission the umask leaves");
  }
  return made;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
  kernel.directory_call_made = false;
  const BOOL removed = stand_in_RemoveDirectoryA(lpPathName);
  record(std::string("RemoveDirectoryA ") + lpPathName + truth(removed));
  const int error = kernel.directory_call_errno;
  if (!kernel.directory_call_made) {
    if (removed) finding("RemoveDirectoryA answered without asking the system");
    // Only a name too long, an empty one or the current directory's.
    if (std::strlen(lpPathName) > MAX_PATH) {
      expect_number("RemoveDirectoryA", documented_error("name_too_long"));
    } else if (*lpPathName == '\0') {
      expect_number("RemoveDirectoryA", documented_error("name_not_valid"));
    } else if (names_current_directory(lpPathName)) {
      expect_number("RemoveDirectoryA", documented_error("current_directory"));
    } else {
      finding(std::string("RemoveDirectoryA took ") + lpPathName +
              " for the current directory without asking the system");
    }
  } else if (names_current_directory(lpPathName)) {
    finding(std::string("RemoveDirectoryA asked the system to remove ") + lpPathName +
            ", the current directory");
  } else if (error == 0) {
    if (!removed) finding("RemoveDirectoryA failed where rmdir removed the directory");
  } else if (removed) {
    finding("RemoveDirectoryA succeeded where rmdir failed");
  } else if (error == EEXIST || error == ENOTEMPTY) {
    expect_number("RemoveDirectoryA", documented_error("directory_not_empty"));
  } else if (const char* key = file_at_name(lpPathName, error)) {
    expect_number("RemoveDirectoryA", documented_error(key));
  } else if (error != ENOENT && error != ENOTDIR && error != EBUSY && error != EROFS) {
    expect_number("RemoveDirectoryA", errno_number(error));
  }
  // A missing name, a file on the way or a refusal before the look are
  // told apart by a look at the name: its unit table (rmdir_error_test).
  return removed;
}

namespace {

bool skipped(const std::string& name) { return kernel.at_root && (name == "." || name == ".."); }

// A listing's record: the entry the last readdir gave, as the world holds
// it; every entry before it in this call is one the listing leaves out.
void check_record(const char* call, const WIN32_FIND_DATAA& record) {
  if (kernel.handed_out.empty()) finding(std::string(call) + " gave an entry readdir never gave");
  for (std::size_t at = 0; at + 1 < kernel.handed_out.size(); ++at) {
    if (!skipped(kernel.handed_out[at])) {
      finding(std::string(call) + " left out \"" + kernel.handed_out[at] + "\"");
    }
  }
  const std::string name = kernel.handed_out.back();
  if (skipped(name)) finding(std::string(call) + " gave \"" + name + "\" at the root");
  // A directory is known by its entry type where readdir gives one; any
  // other entry by one look that follows a link, and one that cannot be
  // looked at is an empty file.
  const bool dots = name == "." || name == "..";
  kernel_entry entry;
  const bool in_world = world_lookup(name, &entry);
  bool look_failed = false;
  for (const std::string& failed : kernel.failed_lookups)
    look_failed = look_failed || failed == name;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  unsigned long long size = 0;
  const bool typed_directory =
      !kernel.untyped_entries && (dots || (in_world && entry.directory && !entry.link));
  if (typed_directory || (!look_failed && (dots || (in_world && entry.directory)))) {
    attributes = FILE_ATTRIBUTE_DIRECTORY;
  } else if (!look_failed && in_world) {
    size = static_cast<unsigned long long>(entry.size);
  }
  const unsigned long long given =
      (static_cast<unsigned long long>(record.nFileSizeHigh) << 32) | record.nFileSizeLow;
  if (name.substr(0, MAX_PATH - 1) != record.cFileName || record.dwFileAttributes != attributes ||
      given != size) {
    finding(std::string(call) + " gave \"" + record.cFileName + "\" " +
            std::to_string(record.dwFileAttributes) + " " + std::to_string(given) + " for \"" +
            name + "\" " + std::to_string(attributes) + " " + std::to_string(size));
  }
}

// A search that gives nothing more: every entry readdir gave in the call is
// one left out, and the number is what ended it.
void check_end(const char* call, const char* key_at_end) {
  for (const std::string& name : kernel.handed_out) {
    if (!skipped(name)) finding(std::string(call) + " left out \"" + name + "\"");
  }
  if (kernel.open_errno != 0) {
    expect_number(call, errno_number(kernel.open_errno));
  } else if (kernel.readdir_errno != 0) {
    expect_number(call, errno_number(kernel.readdir_errno));
  } else if (key_at_end != nullptr) {
    expect_number(call, documented_error(key_at_end));
  }
}

void start_search_call() {
  kernel.handed_out.clear();
  kernel.failed_lookups.clear();
  kernel.readdir_errno = 0;
  kernel.open_errno = 0;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  start_search_call();
  const HANDLE search = stand_in_FindFirstFileA(lpFileName, lpFindFileData);
  const bool started = search != INVALID_HANDLE_VALUE;
  record(std::string("FindFirstFileA ") + lpFileName + truth(started));
  if (started) {
    ++searches_open;
    check_record("FindFirstFileA", *lpFindFileData);
  } else {
    // An empty search is "file not found" on Windows.
    check_end("FindFirstFileA", "no_such_name");
  }
  return search;
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  start_search_call();
  const BOOL found = stand_in_FindNextFileA(hFindFile, lpFindFileData);
  record(std::string("FindNextFileA") + truth(found));
  if (found) {
    check_record("FindNextFileA", *lpFindFileData);
  } else {
    check_end("FindNextFileA", nullptr);  // "no more files" is no number the shell prints
  }
  return found;
}

BOOL FindClose(HANDLE hFindFile) {
  const BOOL closed = stand_in_FindClose(hFindFile);
  record(std::string("FindClose") + truth(closed));
  if (!closed) finding("FindClose failed");
  --searches_open;
  return closed;
}

namespace {

void add_transients(call_faults& faults, unsigned value) {
  const unsigned count = 1 + (value & 7);
  const unsigned pattern = (value >> 3) & 3;
  for (unsigned at = 0; at < count; ++at) {
    bool interrupted =
        pattern == 0 || (pattern == 2 && at % 2 == 0) || (pattern == 3 && at % 2 == 1);
    faults.transient.push_back(interrupted ? EINTR : EAGAIN);
  }
}

constexpr std::size_t setting_bytes = 3;
constexpr std::size_t record_bytes = 3;
constexpr unsigned most_records = 32;

// The world an input sets, and where its chunks start.
std::size_t read_world(const std::uint8_t* data, std::size_t size, kernel_world& world) {
  auto byte = [&](std::size_t at) -> unsigned { return at < size ? data[at] : 0; };
  const unsigned settings = byte(0);
  world.at_root = (settings & 1) != 0;
  world.directory_gone = (settings & 2) != 0;
  world.input_closed = (settings & 4) != 0;
  world.output_closed = (settings & 8) != 0;
  world.no_descriptors = (settings & 16) != 0;
  world.untyped_entries = (settings & 32) != 0;
  world.error_closed = (settings & 64) != 0;
  world.waits_interrupted = (settings & 128) != 0;
  world.umask = byte(1);
  const unsigned records = byte(2) < most_records ? byte(2) : most_records;
  std::size_t at = setting_bytes;
  for (unsigned record_at = 0; record_at < records; ++record_at, at += record_bytes) {
    const unsigned kind = byte(at) % 8;
    const unsigned number = byte(at + 1);
    const unsigned value = byte(at + 2);
    switch (kind) {
      case 0: add_transients(world.read_faults[number], value); break;
      case 1: add_transients(world.write_faults[number], value); break;
      case 2: world.write_faults[number].transient.push_back(-1 - static_cast<int>(value)); break;
      case 3: world.read_faults[number].lasting = pick(read_errnos, value); break;
      case 4: world.write_faults[number].lasting = pick(write_errnos, value); break;
      case 5: world.mkdir_faults[number] = pick(mkdir_errnos, value); break;
      case 6: world.rmdir_faults[number] = pick(rmdir_errnos, value); break;
      default:
        if (number == 0) {
          world.streams_without_memory = value & 3;
          break;
        }
        if (value % 3 == 0) world.readdir_faults[number] = pick(readdir_errnos, value / 3);
        if (value % 3 == 1) world.lookup_faults[number] = pick(lookup_errnos, value / 3);
        if (value % 3 == 2) world.open_faults[number] = pick(open_errnos, value / 3);
        break;
    }
  }
  // A write that fails for good fails at once: bytes written before would
  // be what the run without the faults never wrote.
  for (auto& write : world.write_faults) {
    if (write.second.lasting == 0) continue;
    std::vector<int> kept;
    for (int fault : write.second.transient) {
      if (fault > 0) kept.push_back(fault);
    }
    write.second.transient = kept;
  }
  return at < size ? at : size;
}

kernel_entry entry(bool directory, long long size, unsigned mode) {
  kernel_entry made;
  made.directory = directory;
  made.size = size;
  made.mode = mode;
  return made;
}

// A directory with entries, an empty one, a hidden file (a dot name, at the
// root too), files of 900 bytes and of 2^32 + 5, a 255-byte name, a file
// whose name ends in a backslash, a link to a directory, one to the current
// directory and a dangling one.
std::map<std::string, kernel_entry> fixture() {
  std::map<std::string, kernel_entry> tree = {{"docs", entry(true, 0, 0755)},
                                              {"docs/inner", entry(true, 0, 0755)},
                                              {"empty", entry(true, 0, 0700)},
                                              {".hidden", entry(false, 3, 0644)},
                                              {"a.txt", entry(false, 900, 0644)},
                                              {"big", entry(false, 4294967301LL, 0600)},
                                              {std::string(255, 'n'), entry(false, 7, 0644)},
                                              {"f\\", entry(false, 0, 0644)}};
  kernel_entry to_docs = entry(true, 0, 0755);
  to_docs.link = true;
  tree["to-docs"] = to_docs;
  kernel_entry here = to_docs;
  here.to_current = true;
  tree["here"] = here;
  kernel_entry broken = entry(false, 0, 0777);
  broken.link = true;
  broken.dangling = true;
  tree["broken"] = broken;
  unsigned long inode = 3;
  for (auto& named : tree) named.second.inode = inode++;
  return tree;
}

std::map<std::string, std::string> tree_of(const kernel_world& world) {
  std::map<std::string, std::string> tree;
  for (const auto& named : world.tree) {
    tree[named.first] = std::to_string(named.second.directory) + " " +
                        std::to_string(named.second.size) + " " + std::to_string(named.second.mode);
  }
  return tree;
}

run_result run(const kernel_world& world) {
  kernel = world;
  calls.clear();
  input_done = false;
  searches_open = 0;
  set_last_error(0);
  start_process();
  run_result result;
  kernel.active = true;
  result.status = run_shell_process();
  result.exited = kernel.exited;
  end_process();
  kernel.active = false;
  if (lseek(0, 0, SEEK_CUR) != 0) finding("a stream read the process's descriptor 0 itself");
  if (lseek(1, 0, SEEK_END) != 0) finding("a stream wrote the process's descriptor 1 itself");
  if (searches_open != 0) finding("a search left open at the end of the run");
  if (!kernel.open_descriptors.empty()) {
    finding("descriptor " + std::to_string(kernel.open_descriptors.begin()->first) +
            " left open at the end of the run");
  }
  result.calls = calls;
  result.output = kernel.output;
  result.tree = tree_of(kernel);
  return result;
}

std::string from(const std::vector<std::string>& lines, std::size_t at) {
  std::string text;
  for (std::size_t line = at; line < lines.size() && line < at + 6; ++line)
    text += lines[line] + " | ";
  return text;
}

void compare(const run_result& faulted, const run_result& plain) {
  std::size_t call = 0;
  while (call < faulted.calls.size() && call < plain.calls.size() &&
         faulted.calls[call] == plain.calls[call]) {
    ++call;
  }
  if (call < faulted.calls.size() || call < plain.calls.size()) {
    finding("transient faults changed the calls from call " + std::to_string(call) +
            "\n  without: " + from(plain.calls, call) +
            "\n  with:    " + from(faulted.calls, call));
  }
  if (faulted.output != plain.output) {
    finding("transient faults changed the output\n  without: " + plain.output.substr(0, 200) +
            "\n  with:    " + faulted.output.substr(0, 200));
  }
  if (faulted.tree != plain.tree) finding("transient faults changed the tree");
  if (faulted.exited != plain.exited || faulted.status != plain.status) {
    finding("transient faults changed how the run ended");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  remember_process_streams();
  // The process's own descriptors 0 and 1, which a stream that does not go
  // through the stand-in would read and write: one byte to read, nothing
  // written, to be seen after each run.
  for (int descriptor = 0; descriptor <= 1; ++descriptor) {
    const int file = memfd_create("process-descriptor", 0);
    if (file == -1 || dup2(file, descriptor) == -1) return 1;
    close(file);
  }
  if (write(0, "x", 1) != 1) return 1;
  lseek(0, 0, SEEK_SET);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kernel_world world;
  const std::size_t chunks_at = read_world(data, size, world);
  world.chunks = input_chunks(data, size, chunks_at);
  world.tree = fixture();
  const run_result faulted = run(world);
  // The same world without its transient faults.
  for (auto* faults : {&world.read_faults, &world.write_faults}) {
    for (auto& call : *faults) call.second.transient.clear();
  }
  world.waits_interrupted = false;
  const run_result plain = run(world);
  compare(faulted, plain);
  return 0;
}
