// Windows' order for a directory that will not go, from rmdir's errno and
// one look at the name.
//
// The look comes after rmdir, and another program may change the name in
// between. So the errno's kind decides: a name rmdir found missing is
// reported missing, and one it found to be no directory as no directory,
// whatever the look sees there by then. The look only picks within that
// kind where Windows splits it; only for EBUSY and EROFS, which rmdir can
// give before it has looked at the name, does the look decide the whole
// number.
#include "rmdir_error.h"

#include <cerrno>

#include "win32_errors.h"

namespace {

// Windows says "file not found" when only the last part is missing, and
// "path not found" when a directory on the way to it is. A name there by
// now has its parent there.
DWORD missing_name_error(name_kind found) {
  return found == name_kind::no_parent ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
}

// The name itself is a file: "the directory name is invalid", or an invalid
// name outright when a trailing separator said it was a directory.
DWORD file_named_error(bool trailing_separator) {
  return trailing_separator ? ERROR_INVALID_NAME : ERROR_DIRECTORY;
}

// Something that is no directory, at the name or on the way to it: the name
// itself if the look finds a file there, otherwise a part on the way.
DWORD non_directory_error(name_kind found, bool trailing_separator) {
  return found == name_kind::non_directory ? file_named_error(trailing_separator)
                                           : ERROR_PATH_NOT_FOUND;
}

// A refusal rmdir makes before it looks at the name: what Windows finds
// wrong with the name itself comes first, and only an empty directory gets
// the refusal's own number.
DWORD early_refusal_error(int rmdir_errno, name_status look, bool trailing_separator) {
  switch (look.found) {
    case name_kind::nothing:
    case name_kind::no_parent: return missing_name_error(look.found);
    case name_kind::non_directory: return file_named_error(trailing_separator);
    case name_kind::directory_with_entries: return ERROR_DIR_NOT_EMPTY;
    // A name the disk cannot even look up (a part too long, say) says so itself.
    case name_kind::lookup_failed: return win32_error_from_errno(look.error);
    case name_kind::directory: break;
  }
  return win32_error_from_errno(rmdir_errno);
}

}  // namespace

DWORD rmdir_error(int rmdir_errno, name_status look, bool trailing_separator) {
  switch (rmdir_errno) {
    case ENOENT: return missing_name_error(look.found);
    case ENOTDIR: return non_directory_error(look.found, trailing_separator);
    case EROFS:
    case EBUSY: return early_refusal_error(rmdir_errno, look, trailing_separator);
    // Some file systems report a non-empty directory as EEXIST.
    case EEXIST: return ERROR_DIR_NOT_EMPTY;
    default: return win32_error_from_errno(rmdir_errno);
  }
}
