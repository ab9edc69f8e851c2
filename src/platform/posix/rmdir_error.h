// The Windows error number for a directory rmdir would not remove.
//
// rmdir's errno alone does not give it. Windows tells apart what one errno
// holds together (a missing name against a missing parent; the name being a
// file against a file on the way to it), and it finds what is wrong with the
// name itself before it minds a busy directory or a read-only volume, which
// rmdir can refuse before it has looked at the name. So RemoveDirectoryA
// looks at the name once after rmdir fails, and this decides from the two.
#ifndef TARNWICK_PLATFORM_POSIX_RMDIR_ERROR_H
#define TARNWICK_PLATFORM_POSIX_RMDIR_ERROR_H

#include "kernel32_posix.h"

// What the look at the name found.
enum class name_kind {
  nothing,                 // no such name, in a directory that is there
  no_parent,               // no such name, nor a directory on the way to it
  non_directory,           // a file, or a symbolic link of any kind
  directory_with_entries,  // one that holds anything besides . and ..
  directory,               // empty, or its entries could not be read
  lookup_failed,           // the name could not be looked up; the look's errno says why
};

struct name_status {
  name_kind found;
  int error;  // the look's errno, for lookup_failed
};

// rmdir's errno and the look at the name after it, with whether the name
// as typed ended in a separator.
DWORD rmdir_error(int rmdir_errno, name_status look, bool trailing_separator);

#endif
