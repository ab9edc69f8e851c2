// The search record the POSIX stand-in fills for an entry: the size split
// in its two halves, and the name cut to the record's room, for the names
// longer than 255 bytes that only some file systems list (FUSE allows 1024
// bytes), which no row can make here.
#include "find_record.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct record_case {
  std::string name;
  unsigned long long size;
  std::string listed;  // the name as the record holds it
};

const record_case record_cases[] = {
    {"a", 0, "a"},
    {std::string(255, 'n'), 4294967301ULL,
     std::string(255, 'n')},                                     // the most most file systems allow
    {std::string(259, 'f'), 1, std::string(259, 'f')},           // fills the room exactly
    {std::string(260, 'g'), 1ULL << 32, std::string(259, 'g')},  // one byte past it
    {std::string(300, 'd'), 7, std::string(259, 'd')},           // the first 259 bytes
};

}  // namespace

int main() {
  int failed = 0;
  for (const record_case& test : record_cases) {
    WIN32_FIND_DATAA record;
    std::memset(&record, 'x', sizeof record);  // what the record held before
    fill_find_record(&record, test.name.c_str(), 0x80, test.size);
    const std::string listed(record.cFileName, strnlen(record.cFileName, sizeof record.cFileName));
    const unsigned long long size =
        (static_cast<unsigned long long>(record.nFileSizeHigh) << 32) | record.nFileSizeLow;
    if (listed == test.listed && size == test.size && record.dwFileAttributes == 0x80) continue;
    std::printf("fill_find_record of a %zu-byte name, size %llu: got %zu bytes, size %llu\n",
                test.name.size(), test.size, listed.size(), size);
    ++failed;
  }
  return failed == 0 ? 0 : 1;
}
