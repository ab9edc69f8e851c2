// The errno to Win32 error table, and the last-error value behind
// GetLastError.
#include "win32_errors.h"

#include <cerrno>

namespace {

// The shell has one thread, but Windows keeps this per thread, and so do we.
thread_local DWORD last_error = 0;

}  // namespace

void set_last_error(DWORD error_number) { last_error = error_number; }

DWORD GetLastError() { return last_error; }

// One line per errno. Where Windows tells apart situations that share one
// errno, the call decides itself and comes here only for the rest:
// RemoveDirectoryA's missing name against missing parent is rmdir_error.h's.
// ENOENT and ENOTDIR here mean a part on the way to the name, as mkdir's do.
DWORD win32_error_from_errno(int error) {
  switch (error) {
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case EIO: return ERROR_GEN_FAILURE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EACCES: return ERROR_ACCESS_DENIED;
    case EBUSY: return ERROR_BUSY;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EISDIR: return ERROR_INVALID_FUNCTION;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EMFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EFBIG: return ERROR_DISK_FULL;
    case ENOSPC: return ERROR_DISK_FULL;
    // Windows says "access denied" on a read-only volume, not "write protected".
    case EROFS: return ERROR_ACCESS_DENIED;
    case EPIPE: return ERROR_NO_DATA;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case EDQUOT: return ERROR_DISK_FULL;
    default: return ERROR_GEN_FAILURE;
  }
}

void set_last_error_from_errno() { set_last_error(win32_error_from_errno(errno)); }
