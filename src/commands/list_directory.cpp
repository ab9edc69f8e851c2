// dir: one line per entry of the current directory, in the order the file
// system gives them, "." and ".." included. Nothing is sorted, skipped or
// totalled, and a search that cannot start prints nothing.
//
// A file line shows the whole 64-bit size; only the low 32 bits would show
// a 4 GiB file as empty.
#include <iostream>

#include "commands/directory_commands.h"
#include "platform/win32api.h"

namespace {

void print_entry(const WIN32_FIND_DATAA& find_data) {
  if ((find_data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    std::cout << "Directory :" << find_data.cFileName << std::endl;
    return;
  }
  const unsigned long long size =
      (static_cast<unsigned long long>(find_data.nFileSizeHigh) << 32) | find_data.nFileSizeLow;
  std::cout << find_data.cFileName << "\t(" << size << ")" << std::endl;
}

}  // namespace

void list_directory(const char* pattern) {
  WIN32_FIND_DATAA find_data;
  HANDLE search = FindFirstFileA(pattern, &find_data);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    print_entry(find_data);
  } while (FindNextFileA(search, &find_data));
  FindClose(search);
}
