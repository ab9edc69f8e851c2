// CreateDirectoryA and RemoveDirectoryA on mkdir and rmdir. The name is
// passed through byte for byte: a backslash is an ordinary byte of a POSIX
// name, not a separator.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "win32_errors.h"

namespace {

bool is_directory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Windows says "file not found" when only the last component is missing,
// and "path not found" when a directory on the way to it is.
DWORD missing_name_error(const char* name) {
  const char* last_slash = std::strrchr(name, '/');
  if (last_slash == nullptr) return ERROR_FILE_NOT_FOUND;
  const std::string parent(name, static_cast<std::size_t>(last_slash - name) + 1);
  return is_directory(parent) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD removal_error(const char* name, int error) {
  struct stat status;
  switch (error) {
    case ENOENT: return missing_name_error(name);
    // The name itself is a file: Windows says "the directory name is
    // invalid". A file on the way to it is a missing path, as for mkdir.
    case ENOTDIR:
      return lstat(name, &status) == 0 && !S_ISDIR(status.st_mode) ? ERROR_DIRECTORY
                                                                   : ERROR_PATH_NOT_FOUND;
    // Some file systems report a non-empty directory as EEXIST.
    case EEXIST: return ERROR_DIR_NOT_EMPTY;
    // rmdir refuses "." (EINVAL); Windows refuses it because the process is
    // using it as its current directory.
    case EINVAL: return ERROR_SHARING_VIOLATION;
    default: return win32_error_from_errno(error);
  }
}

}  // namespace

// The new directory gets the default permissions, less the umask: the
// POSIX counterpart of the default security Windows gives for null.
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
  if (mkdir(lpPathName, 0777) == 0) return TRUE;
  set_last_error_from_errno();
  return FALSE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
  if (rmdir(lpPathName) == 0) return TRUE;
  set_last_error(removal_error(lpPathName, errno));
  return FALSE;
}
