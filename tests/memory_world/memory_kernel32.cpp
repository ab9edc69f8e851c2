// kernel32 over the in-memory world (memory_world.h), for the fuzz target
// and the fake program: nothing touches the real file system or descriptors. It answers with the
// stand-in's own error constants (win32_errors.h), so that a wrong constant there shows as a number
// a model that reads docs/errors.tsv does not expect. Handles are what the stand-in's are:
// descriptor 0 and 1, as the streams (standard_streams.cpp) name them too.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <utility>
#include <vector>

#include "memory_world.h"
#include "platform/posix/descriptors.h"
#include "platform/posix/kernel32_posix.h"
#include "platform/posix/win32_errors.h"
#include "shell_process.h"

memory_world world;

namespace {

DWORD last_error = 0;
int search_token = 0;
// What the open search lists, in order, and how many of its entries are
// handed out ("." and ".." among them).
std::vector<std::pair<std::string, world_entry>> search_listing;
bool search_open = false;
unsigned search_given = 0;

// What an injected failure of a directory call answers, by the key of its
// kind (world_faults.h).
const std::pair<const char*, DWORD> injected_errors[] = {
    {"permission_missing", ERROR_ACCESS_DENIED},
    {"directory_in_use", ERROR_BUSY},
    {"current_directory", ERROR_SHARING_VIOLATION},
    {"disk_full", ERROR_DISK_FULL},
    {"device_failed", ERROR_GEN_FAILURE},
    {"out_of_memory", ERROR_NOT_ENOUGH_MEMORY},
    {"too_many_open_files", ERROR_TOO_MANY_OPEN_FILES},
    {"link_loop", ERROR_CANT_RESOLVE_FILENAME},
    {"argument_refused", ERROR_INVALID_PARAMETER},
    {"past_2_31", injected_past_2_31},
};

constexpr DWORD directory_attribute = FILE_ATTRIBUTE_DIRECTORY;

BOOL fail_with(DWORD error_number) {
  last_error = error_number;
  return FALSE;
}

const char* handle_name(HANDLE handle) {
  if (handle == handle_from_descriptor(0)) return "0";
  if (handle == handle_from_descriptor(1)) return "1";
  if (handle == INVALID_HANDLE_VALUE) return "invalid";
  return "other";
}

void record(const std::string& call) { world.calls.push_back(call); }

// The longest of the name's parts between separators.
std::size_t longest_part(const std::string& name) {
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

bool is_directory(const world_entry& entry) {
  return (entry.attributes & directory_attribute) != 0;
}

bool has_parent(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return true;
  const auto parent = world.entries.find(name.substr(0, slash));
  return parent != world.entries.end() && is_directory(parent->second);
}

bool has_children(const std::string& name) {
  const std::string prefix = name + "/";
  const auto first = world.entries.lower_bound(prefix);
  return first != world.entries.end() && first->first.compare(0, prefix.size(), prefix) == 0;
}

bool top_level(const std::string& name) { return name.find('/') == std::string::npos; }

// The world's names fit the record (invalid_name), so none is cut.
void fill(WIN32_FIND_DATAA* data, const std::string& name, const world_entry& entry) {
  const unsigned long long size = static_cast<unsigned long long>(entry.size);
  data->dwFileAttributes = entry.attributes;
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
}

unsigned listing_place(const std::string& name) {
  const auto place = world.listing_place.find(name);
  return place == world.listing_place.end() ? UINT_MAX : place->second;
}

// "." and ".." first, but at the root; then the top-level entries.
std::vector<std::pair<std::string, world_entry>> listing() {
  std::vector<std::pair<std::string, world_entry>> listed;
  if (!world.at_root) {
    listed.push_back({".", {0, directory_attribute}});
    listed.push_back({"..", {0, directory_attribute}});
  }
  for (const auto& entry : world.entries) {
    if (top_level(entry.first)) listed.push_back(entry);
  }
  std::stable_sort(listed.begin() + (world.at_root ? 0 : 2), listed.end(),
                   [](const auto& one, const auto& other) {
                     return listing_place(one.first) < listing_place(other.first);
                   });
  return listed;
}

bool next_listed(WIN32_FIND_DATAA* data) {
  if (search_given >= search_listing.size()) return false;
  fill(data, search_listing[search_given].first, search_listing[search_given].second);
  ++search_given;
  return true;
}

// Takes at most limit bytes of the current chunk; empty at the end of input.
std::string take_input(std::size_t limit) {
  while (world.chunk < world.chunks.size() && world.offset >= world.chunks[world.chunk].size()) {
    ++world.chunk;
    world.offset = 0;
  }
  if (world.chunk >= world.chunks.size()) return "";
  std::string taken = world.chunks[world.chunk].substr(world.offset, limit);
  world.offset += taken.size();
  return taken;
}

}  // namespace

void reset_platform() {
  last_error = world.last_error_at_start;
  search_open = false;
  search_given = 0;
}

bool search_is_open() { return search_open; }

void finding(const std::string& what) {
  std::cerr << "fuzz check failed: " << what << "\n";
  __builtin_trap();
}

HANDLE GetStdHandle(DWORD nStdHandle) {
  const bool input = nStdHandle == STD_INPUT_HANDLE;
  if (!input && nStdHandle != STD_OUTPUT_HANDLE) finding("GetStdHandle of another handle");
  record(input ? "GetStdHandle input" : "GetStdHandle output");
  const bool closed =
      input || world.faults.one_handle ? world.faults.input_closed : world.faults.output_closed;
  if (closed) {
    last_error = ERROR_INVALID_HANDLE;
    return INVALID_HANDLE_VALUE;
  }
  return handle_from_descriptor(input || world.faults.one_handle ? 0 : 1);
}

DWORD GetLastError() { return last_error; }

void ExitProcess(UINT uExitCode) {
  record("ExitProcess " + std::to_string(uExitCode));
  world.exited = true;
  end_shell_process(uExitCode);
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED /*lpOverlapped*/) {
  record(std::string("ReadFile ") + handle_name(hFile) + " " +
         std::to_string(nNumberOfBytesToRead));
  *lpNumberOfBytesRead = 0;
  ++world.reads;
  if (hFile == INVALID_HANDLE_VALUE || world.faults.input_closed) {
    return fail_with(ERROR_INVALID_HANDLE);
  }
  if (hFile != handle_from_descriptor(0)) finding("a read of a handle that is not standard input");
  if (world.reads == world.faults.read_failing) return fail_with(ERROR_GEN_FAILURE);
  const std::string taken = take_input(nNumberOfBytesToRead);
  std::memcpy(lpBuffer, taken.data(), taken.size());
  *lpNumberOfBytesRead = static_cast<DWORD>(taken.size());
  return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED /*lpOverlapped*/) {
  record(std::string("WriteFile ") + handle_name(hFile) + " " +
         std::to_string(nNumberOfBytesToWrite));
  *lpNumberOfBytesWritten = 0;
  ++world.writes;
  if (hFile == INVALID_HANDLE_VALUE || world.faults.output_closed) {
    return fail_with(ERROR_INVALID_HANDLE);
  }
  if (hFile != handle_from_descriptor(1))
    finding("a write to a handle that is not standard output");
  if (call_fails(world.faults.writes_failing, world.writes)) return fail_with(ERROR_NO_DATA);
  world.output.append(static_cast<const char*>(lpBuffer), nNumberOfBytesToWrite);
  *lpNumberOfBytesWritten = nNumberOfBytesToWrite;
  return TRUE;
}

namespace {

DWORD injected_failure() {
  ++world.directory_calls;
  if (!call_fails(world.faults.directory_calls_failing, world.directory_calls)) return 0;
  const char* const key = injected_error_keys[world.faults.injected_kind];
  for (const auto& injected : injected_errors) {
    if (std::strcmp(injected.first, key) == 0) return injected.second;
  }
  finding(std::string("the world has no number for the injected kind ") + key);
}

// 0 when the directory is made, else the error number.
DWORD make_in_world(const std::string& name) {
  if (world.make_error != 0) return world.make_error;
  if (const DWORD error = injected_failure()) return error;
  if (const DWORD error = invalid_name(name)) return error;
  if (world.entries.count(name) != 0) return ERROR_ALREADY_EXISTS;
  if (!has_parent(name)) return ERROR_PATH_NOT_FOUND;
  world.entries[name] = {0, directory_attribute};
  return 0;
}

DWORD remove_from_world(const std::string& name) {
  if (world.remove_error != 0) return world.remove_error;
  if (const DWORD error = injected_failure()) return error;
  if (const DWORD error = invalid_name(name)) return error;
  const auto found = world.entries.find(name);
  if (found == world.entries.end())
    return has_parent(name) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  if (!is_directory(found->second)) return ERROR_DIRECTORY;
  if (has_children(name)) return ERROR_DIR_NOT_EMPTY;
  world.entries.erase(found);
  return 0;
}

BOOL answer(DWORD error) { return error == 0 ? TRUE : fail_with(error); }

}  // namespace

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
  record(std::string("CreateDirectoryA ") + lpPathName);
  return answer(make_in_world(lpPathName));
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
  record(std::string("RemoveDirectoryA ") + lpPathName);
  return answer(remove_from_world(lpPathName));
}

// One search at a time: the shell lists one directory per command, so a
// search started while another is open is one that was never closed.
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  record(std::string("FindFirstFileA ") + lpFileName);
  if (search_open) finding("a search started while the last one is still open");
  if (world.faults.search_fails) {
    last_error = ERROR_ACCESS_DENIED;
    return INVALID_HANDLE_VALUE;
  }
  search_listing = listing();
  search_given = 0;
  // An empty search is "file not found", as on Windows.
  if (!next_listed(lpFindFileData)) {
    last_error = ERROR_FILE_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  search_open = true;
  return &search_token;
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  record("FindNextFileA");
  if (hFindFile != &search_token || !search_open) {
    finding("FindNextFileA on a search that is not open (it failed to start, or was closed)");
  }
  const unsigned breaks_after = world.faults.listing_breaks_after;
  if (breaks_after != 0 && search_given >= breaks_after) return fail_with(ERROR_GEN_FAILURE);
  if (next_listed(lpFindFileData)) return TRUE;
  return fail_with(ERROR_NO_MORE_FILES);
}

BOOL FindClose(HANDLE hFindFile) {
  record("FindClose");
  if (hFindFile != &search_token || !search_open) {
    finding("FindClose on a search that is not open (it failed to start, or was closed)");
  }
  search_open = false;
  return TRUE;
}
