// kernel32 over the in-memory world, for the fuzz target: nothing touches
// the real file system or descriptors.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "memory_world.h"
#include "platform/posix/kernel32_posix.h"
#include "platform/posix/win32_errors.h"

// Answers the Win32 calls from one global world: reads draw on its chunks through take_input,
// writes append to its output, and the directory calls and searches work on its entries map.
// Failures go through fail_with, which sets what GetLastError returns; a call that succeeds leaves
// that number as it was. The search position is shared state beside the world, so one search can
// run at a time, and assigning a new world resets neither it nor last_error.
memory_world world;

namespace {

DWORD last_error = 0;
int standard_input = 0;
int standard_output = 1;
int search_token = 0;
// Stays valid while other entries are added or removed, but not once the entry it stands on is
// erased or the whole map is replaced.
std::map<std::string, long long>::const_iterator search_at;
bool search_open = false;
int search_dots_given = 0;

BOOL fail_with(DWORD error_number) {
  last_error = error_number;
  return FALSE;
}

// The longest of the name's parts between separators.
std::size_t longest_part(const std::string& name) {
  // For "ab/cde" the first pass measures 2 and moves start to 3; the second finds no slash,
  // measures 6 - 3 = 3 and returns 3. An empty name gives 0.
  std::size_t longest = 0;
  std::size_t start = 0;
  for (std::size_t slash = name.find('/');; slash = name.find('/', start)) {
    const std::size_t end = slash == std::string::npos ? name.size() : slash;
    longest = std::max(longest, end - start);
    if (slash == std::string::npos) return longest;
    start = slash + 1;
  }
}

// What the stand-in refuses in a name: more than MAX_PATH bytes, and a part
// of more than 255, so that every name made fits the search record; and an
// empty name.
DWORD invalid_name(const std::string& name) {
  if (name.size() > MAX_PATH || longest_part(name) > 255) return ERROR_FILENAME_EXCED_RANGE;
  if (name.empty()) return ERROR_INVALID_NAME;
  return 0;
}

bool has_parent(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  // A name without a slash lies in the current directory, which has no entry of its own. Otherwise
  // the parent must be listed with a negative size; a file there does not count.
  if (slash == std::string::npos) return true;
  const auto parent = world.entries.find(name.substr(0, slash));
  return parent != world.entries.end() && parent->second < 0;
}

bool has_children(const std::string& name) {
  // The map is sorted, so a child, if there is one, is the first key not less than the prefix. The
  // added slash keeps "docs2" from passing as a child of "docs".
  const std::string prefix = name + "/";
  const auto first = world.entries.lower_bound(prefix);
  return first != world.entries.end() && first->first.compare(0, prefix.size(), prefix) == 0;
}

bool top_level(const std::string& name) { return name.find('/') == std::string::npos; }

void fill(WIN32_FIND_DATAA* data, const std::string& name, long long size) {
  fill_find_record(data, name.c_str(), size < 0 ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL,
                   static_cast<unsigned long long>(size < 0 ? 0 : size));
}

bool next_listed(WIN32_FIND_DATAA* data) {
  // The two dot names are not in the map, so they are handed out first. After them search_at is
  // left one past the entry just given, and nested paths are skipped.
  if (search_dots_given < 2) {
    fill(data, search_dots_given == 0 ? "." : "..", -1);
    ++search_dots_given;
    return true;
  }
  while (search_at != world.entries.end() && !top_level(search_at->first)) ++search_at;
  if (search_at == world.entries.end()) return false;
  fill(data, search_at->first, search_at->second);
  ++search_at;
  return true;
}

}  // namespace

std::string take_input(std::size_t limit) {
  // A loop, so that empty chunks are passed over and do not look like the end of input. A
  // 1200-byte chunk read with limit 1000 gives 1000 bytes, then 200, and only the next call moves
  // on.
  while (world.chunk < world.chunks.size() && world.offset >= world.chunks[world.chunk].size()) {
    ++world.chunk;
    world.offset = 0;
  }
  if (world.chunk >= world.chunks.size()) return "";
  std::string taken = world.chunks[world.chunk].substr(world.offset, limit);
  world.offset += taken.size();
  return taken;
}

HANDLE GetStdHandle(DWORD nStdHandle) {
  return nStdHandle == STD_INPUT_HANDLE ? &standard_input : &standard_output;
}

DWORD GetLastError() { return last_error; }

void ExitProcess(UINT /*uExitCode*/) { __builtin_trap(); }  // the loop never calls it

BOOL ReadFile(HANDLE /*hFile*/, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED /*lpOverlapped*/) {
  const std::string taken = take_input(nNumberOfBytesToRead);
  std::memcpy(lpBuffer, taken.data(), taken.size());
  *lpNumberOfBytesRead = static_cast<DWORD>(taken.size());
  // The end of input is a success with a count of 0, not a failure.
  return TRUE;
}

BOOL WriteFile(HANDLE /*hFile*/, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED /*lpOverlapped*/) {
  *lpNumberOfBytesWritten = 0;
  if (world.fail_writes) return fail_with(ERROR_NO_DATA);
  world.output.append(static_cast<const char*>(lpBuffer), nNumberOfBytesToWrite);
  *lpNumberOfBytesWritten = nNumberOfBytesToWrite;
  return TRUE;
}

namespace {

// 0 when the directory is made, else the error number.
DWORD make_in_world(const std::string& name) {
  if (world.fail_mkdir) return 0x80000005u;
  if (const DWORD error = invalid_name(name)) return error;
  if (world.entries.count(name) != 0) return ERROR_ALREADY_EXISTS;
  if (!has_parent(name)) return ERROR_PATH_NOT_FOUND;
  world.entries[name] = -1;
  return 0;
}

DWORD remove_from_world(const std::string& name) {
  if (const DWORD error = invalid_name(name)) return error;
  const auto found = world.entries.find(name);
  if (found == world.entries.end())
    return has_parent(name) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  if (found->second >= 0) return ERROR_DIRECTORY;
  // Must come before the erase, or the children would stay in the map without a parent.
  if (has_children(name)) return ERROR_DIR_NOT_EMPTY;
  world.entries.erase(found);
  return 0;
}

// Each call is written down with its answer, for the model to go by.
BOOL answer(const std::string& name, DWORD error) {
  // Both lists grow together, refused calls included, so the same index gives a name and its
  // error.
  world.names_touched.push_back(name);
  world.answers.push_back(error);
  return error == 0 ? TRUE : fail_with(error);
}

}  // namespace

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
  return answer(lpPathName, make_in_world(lpPathName));
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
  return answer(lpPathName, remove_from_world(lpPathName));
}

HANDLE FindFirstFileA(LPCSTR /*lpFileName*/, LPWIN32_FIND_DATAA lpFindFileData) {
  search_at = world.entries.begin();
  search_dots_given = 0;
  search_open = true;
  // The result needs no check: with the dot count just reset, this gives ".".
  next_listed(lpFindFileData);
  return &search_token;
}

BOOL FindNextFileA(HANDLE /*hFindFile*/, LPWIN32_FIND_DATAA lpFindFileData) {
  // The injected failure waits for both dot names: FindFirstFileA gives ".", the first call here
  // "..", and the second fails.
  if (world.fail_next_search && search_dots_given == 2) return fail_with(ERROR_GEN_FAILURE);
  if (next_listed(lpFindFileData)) return TRUE;
  return fail_with(ERROR_NO_MORE_FILES);
}

BOOL FindClose(HANDLE hFindFile) {
  if (hFindFile != &search_token || !search_open) __builtin_trap();
  search_open = false;
  return TRUE;
}

// The fuzz target gives the streams the world's input and output itself.
void prepare_standard_streams() {}
