// A scripted kernel32 for the shell, linked in place of the POSIX stand-in,
// to reach what a real system will not do on demand: equal standard handles,
// any error number, a farewell write that fails, a search that breaks off.
//
// The script comes in the environment variable TARNWICK_FAKE as
// "key=value;key=value":
//   handles=equal          both standard handles are the same (descriptor 1)
//   last_error=N           the last error before any call sets it
//   farewell=fail          every WriteFile fails
//   entries=A:SIZE:NAME|…  what a search returns (A: attributes in hex)
//   next_fails_after=K     FindNextFileA fails after K entries
//   mkdir_error=N          CreateDirectoryA fails with N
//   rmdir_error=N          RemoveDirectoryA fails with N
// Reads come from descriptor 0 and writes go to descriptor 1 as usual;
// FindClose says "search closed" on standard error so a row can see it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/descriptors.h"
#include "platform/posix/kernel32_posix.h"
#include "platform/posix/win32_errors.h"

namespace {

std::string script_value(const char* key) {
  const char* script = std::getenv("TARNWICK_FAKE");
  if (script == nullptr) return "";
  const std::string text = std::string(";") + script + ";";
  const std::string wanted = std::string(";") + key + "=";
  const std::size_t at = text.find(wanted);
  if (at == std::string::npos) return "";
  const std::size_t start = at + wanted.size();
  return text.substr(start, text.find(';', start) - start);
}

DWORD script_number(const char* key) {
  return static_cast<DWORD>(std::strtoull(script_value(key).c_str(), nullptr, 10));
}

DWORD last_error = script_number("last_error");

// The search: the scripted entries, one after the other.
std::string search_entries;
std::size_t search_position = 0;
DWORD entries_given = 0;
int search_token = 0;

bool next_scripted_entry(WIN32_FIND_DATAA* data) {
  if (search_position >= search_entries.size()) return false;
  std::size_t end = search_entries.find('|', search_position);
  if (end == std::string::npos) end = search_entries.size();
  const std::string entry = search_entries.substr(search_position, end - search_position);
  search_position = end + 1;
  const std::size_t first = entry.find(':');
  const std::size_t second = entry.find(':', first + 1);
  const unsigned long long size = std::strtoull(entry.c_str() + first + 1, nullptr, 10);
  fill_find_record(data, entry.c_str() + second + 1,
                   static_cast<DWORD>(std::strtoul(entry.c_str(), nullptr, 16)), size);
  ++entries_given;
  return true;
}

BOOL scripted_failure(const char* key) {
  const std::string value = script_value(key);
  if (value.empty()) return FALSE;
  last_error = script_number(key);
  return TRUE;
}

}  // namespace

HANDLE GetStdHandle(DWORD nStdHandle) {
  if (script_value("handles") == "equal") return handle_from_descriptor(1);
  return handle_from_descriptor(nStdHandle == STD_INPUT_HANDLE ? 0 : 1);
}

DWORD GetLastError() { return last_error; }

void ExitProcess(UINT uExitCode) { _exit(static_cast<int>(uExitCode)); }

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED /*lpOverlapped*/) {
  const ssize_t got = read(descriptor_from_handle(hFile), lpBuffer, nNumberOfBytesToRead);
  *lpNumberOfBytesRead = got > 0 ? static_cast<DWORD>(got) : 0;
  return got >= 0 ? TRUE : FALSE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED /*lpOverlapped*/) {
  *lpNumberOfBytesWritten = 0;
  if (script_value("farewell") == "fail") {
    last_error = ERROR_NO_DATA;
    return FALSE;
  }
  const ssize_t put = write(descriptor_from_handle(hFile), lpBuffer, nNumberOfBytesToWrite);
  if (put < 0) return FALSE;
  *lpNumberOfBytesWritten = static_cast<DWORD>(put);
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
  if (scripted_failure("mkdir_error")) return FALSE;
  return mkdir(lpPathName, 0777) == 0 ? TRUE : FALSE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
  if (scripted_failure("rmdir_error")) return FALSE;
  return rmdir(lpPathName) == 0 ? TRUE : FALSE;
}

HANDLE FindFirstFileA(LPCSTR /*lpFileName*/, LPWIN32_FIND_DATAA lpFindFileData) {
  search_entries = script_value("entries");
  search_position = 0;
  entries_given = 0;
  if (!next_scripted_entry(lpFindFileData)) {
    last_error = ERROR_FILE_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  return &search_token;
}

BOOL FindNextFileA(HANDLE /*hFindFile*/, LPWIN32_FIND_DATAA lpFindFileData) {
  const std::string fails_after = script_value("next_fails_after");
  if (!fails_after.empty() && entries_given >= script_number("next_fails_after")) {
    last_error = ERROR_GEN_FAILURE;  // anything but "no more files"
    return FALSE;
  }
  if (next_scripted_entry(lpFindFileData)) return TRUE;
  last_error = ERROR_NO_MORE_FILES;
  return FALSE;
}

BOOL FindClose(HANDLE /*hFindFile*/) {
  static const char closed[] = "search closed\n";
  if (write(2, closed, sizeof closed - 1) < 0) return FALSE;
  return TRUE;
}

// The streams stay on plain C stdio here: a script that fails WriteFile is
// for the farewell, and must not take the prompts and listings with it.
void prepare_standard_streams() {}
