// Windows' number for a directory rmdir would not remove, from rmdir's errno
// and what one look at the name found: one table, one line per case,
// including the ones only a race or a fault gives (a name made or removed
// between rmdir and the look), which the scenario rows can only inject.
#include "rmdir_error.h"

#include <cerrno>
#include <cstdio>

#include "win32_errors.h"

namespace {

const bool trailing = true;
const bool plain = false;

struct decision_case {
  int rmdir_errno;
  const char* errno_name;
  name_status look;
  bool trailing_separator;
  DWORD expected;
};

#define ERRNO(name) name, #name

const decision_case decision_cases[] = {
    // A missing name or parent: the parent decides, whatever stands at the
    // name by the time of the look.
    {ERRNO(ENOENT), {name_kind::nothing, 0}, plain, ERROR_FILE_NOT_FOUND},
    {ERRNO(ENOENT), {name_kind::nothing, 0}, trailing, ERROR_FILE_NOT_FOUND},  // x/
    {ERRNO(ENOENT), {name_kind::no_parent, 0}, plain, ERROR_PATH_NOT_FOUND},
    {ERRNO(ENOENT), {name_kind::directory, 0}, plain, ERROR_FILE_NOT_FOUND},
    {ERRNO(ENOENT), {name_kind::directory_with_entries, 0}, plain, ERROR_FILE_NOT_FOUND},
    {ERRNO(ENOENT), {name_kind::non_directory, 0}, plain, ERROR_FILE_NOT_FOUND},
    {ERRNO(ENOENT), {name_kind::lookup_failed, EIO}, plain, ERROR_FILE_NOT_FOUND},
    // No directory at the name or on the way to it: the name itself only
    // when the look finds a file there.
    {ERRNO(ENOTDIR), {name_kind::non_directory, 0}, plain, ERROR_DIRECTORY},
    {ERRNO(ENOTDIR), {name_kind::non_directory, 0}, trailing, ERROR_INVALID_NAME},  // f/
    {ERRNO(ENOTDIR), {name_kind::no_parent, 0}, plain, ERROR_PATH_NOT_FOUND},       // file/sub
    {ERRNO(ENOTDIR), {name_kind::nothing, 0}, plain, ERROR_PATH_NOT_FOUND},
    {ERRNO(ENOTDIR), {name_kind::directory, 0}, plain, ERROR_PATH_NOT_FOUND},
    {ERRNO(ENOTDIR), {name_kind::lookup_failed, EIO}, plain, ERROR_PATH_NOT_FOUND},
    // Busy, or a read-only volume: what is wrong with the name comes first.
    {ERRNO(EBUSY), {name_kind::directory, 0}, plain, ERROR_BUSY},
    {ERRNO(EBUSY), {name_kind::directory_with_entries, 0}, plain, ERROR_DIR_NOT_EMPTY},  // /
    {ERRNO(EBUSY), {name_kind::non_directory, 0}, plain, ERROR_DIRECTORY},
    {ERRNO(EBUSY), {name_kind::non_directory, 0}, trailing, ERROR_INVALID_NAME},
    {ERRNO(EBUSY), {name_kind::nothing, 0}, plain, ERROR_FILE_NOT_FOUND},
    {ERRNO(EBUSY), {name_kind::no_parent, 0}, plain, ERROR_PATH_NOT_FOUND},
    {ERRNO(EBUSY), {name_kind::lookup_failed, ENAMETOOLONG}, plain, ERROR_FILENAME_EXCED_RANGE},
    {ERRNO(EBUSY), {name_kind::lookup_failed, ELOOP}, plain, ERROR_CANT_RESOLVE_FILENAME},
    {ERRNO(EROFS), {name_kind::directory, 0}, plain, ERROR_ACCESS_DENIED},
    {ERRNO(EROFS), {name_kind::directory_with_entries, 0}, plain, ERROR_DIR_NOT_EMPTY},
    {ERRNO(EROFS), {name_kind::non_directory, 0}, trailing, ERROR_INVALID_NAME},
    {ERRNO(EROFS), {name_kind::nothing, 0}, plain, ERROR_FILE_NOT_FOUND},
    {ERRNO(EROFS), {name_kind::no_parent, 0}, plain, ERROR_PATH_NOT_FOUND},
    {ERRNO(EROFS), {name_kind::lookup_failed, EACCES}, plain, ERROR_ACCESS_DENIED},
    // Some file systems say EEXIST for a directory that holds entries.
    {ERRNO(EEXIST), {name_kind::directory_with_entries, 0}, plain, ERROR_DIR_NOT_EMPTY},
    {ERRNO(EEXIST), {name_kind::directory, 0}, plain, ERROR_DIR_NOT_EMPTY},
    // Every other errno is the table's, whatever the look found.
    {ERRNO(ENOTEMPTY), {name_kind::directory_with_entries, 0}, plain, ERROR_DIR_NOT_EMPTY},
    {ERRNO(ENOTEMPTY), {name_kind::directory, 0}, plain, ERROR_DIR_NOT_EMPTY},
    {ERRNO(EACCES), {name_kind::directory, 0}, plain, ERROR_ACCESS_DENIED},
    {ERRNO(EPERM), {name_kind::non_directory, 0}, plain, ERROR_ACCESS_DENIED},
    {ERRNO(EINVAL), {name_kind::directory, 0}, plain, ERROR_INVALID_PARAMETER},
    {ERRNO(EIO), {name_kind::directory, 0}, plain, ERROR_GEN_FAILURE},
    {ERRNO(ENAMETOOLONG),
     {name_kind::lookup_failed, ENAMETOOLONG},
     plain,
     ERROR_FILENAME_EXCED_RANGE},
    {ERRNO(ELOOP), {name_kind::lookup_failed, ELOOP}, plain, ERROR_CANT_RESOLVE_FILENAME},
};

const char* const found_names[] = {
    "nothing", "no_parent", "non_directory", "directory_with_entries", "directory", "lookup_failed",
};

}  // namespace

int main() {
  int failed = 0;
  for (const decision_case& test : decision_cases) {
    const DWORD got = rmdir_error(test.rmdir_errno, test.look, test.trailing_separator);
    if (got == test.expected) continue;
    std::printf("rmdir_error(%s, %s (errno %d), %s): expected %u, got %u\n", test.errno_name,
                found_names[static_cast<int>(test.look.found)], test.look.error,
                test.trailing_separator ? "trailing separator" : "no trailing separator",
                static_cast<unsigned>(test.expected), static_cast<unsigned>(got));
    ++failed;
  }
  return failed == 0 ? 0 : 1;
}
