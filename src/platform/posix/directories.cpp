// CreateDirectoryA and RemoveDirectoryA on mkdir and rmdir.
//
// A name is read as Windows reads it: no longer than MAX_PATH, with its "."
// and ".." parts resolved in the text (path_text.h). Otherwise it is passed
// through byte for byte: a backslash is an ordinary byte of a POSIX name,
// not a separator.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "path_text.h"
#include "win32_errors.h"

namespace {

BOOL fail_with(DWORD error_number) {
  set_last_error(error_number);
  return FALSE;
}

bool is_directory(const std::string& path) {
  struct stat status = {};  // nothing a failed stat leaves could pass for a directory
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Windows will not remove the directory a process is working in, whatever
// name it is given by: ".", "../here" or its absolute path.
bool is_current_directory(const std::string& path) {
  struct stat named;
  struct stat current;
  return lstat(path.c_str(), &named) == 0 && stat(".", &current) == 0 &&
         named.st_dev == current.st_dev && named.st_ino == current.st_ino;
}

bool holds_entries(const std::string& path) {
  DIR* directory = opendir(path.c_str());
  if (directory == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(directory)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      found = true;
      break;
    }
  }
  closedir(directory);
  return found;
}

// Windows says "file not found" when only the last component is missing,
// and "path not found" when a directory on the way to it is.
DWORD missing_name_error(const std::string& path) {
  const std::size_t last_slash = path.rfind('/');
  if (last_slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
  return is_directory(path.substr(0, last_slash + 1)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// The name itself is a file: "the directory name is invalid", or an invalid
// name outright when a trailing separator said it was a directory.
DWORD file_named_error(bool trailing_separator) {
  return trailing_separator ? ERROR_INVALID_NAME : ERROR_DIRECTORY;
}

// What is wrong with the name itself, as the disk shows it: missing, a
// file, or a directory that holds entries; 0 for an empty directory. A name
// the disk cannot even look up (a part too long, say) says so itself.
DWORD name_fault(const std::string& path, bool trailing_separator) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return missing_name_error(path);
    return win32_error_from_errno(errno);
  }
  if (!S_ISDIR(status.st_mode)) return file_named_error(trailing_separator);
  if (holds_entries(path)) return ERROR_DIR_NOT_EMPTY;
  return 0;
}

// Whether the name is there and is not a directory (a file or a link).
bool names_non_directory(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// The number says what rmdir met, not what stands there a moment later:
// another program may make the name in between.
DWORD removal_error(const std::string& path, bool trailing_separator, int error) {
  switch (error) {
    // Nothing at the name, or nothing on the way to it: which of the two
    // is read off the parent.
    case ENOENT: return missing_name_error(path);
    // Something that is no directory, at the name or on the way to it.
    case ENOTDIR:
      return names_non_directory(path) ? file_named_error(trailing_separator)
                                       : ERROR_PATH_NOT_FOUND;
    // rmdir refuses a read-only file system or a busy directory before it
    // looks at the name, where Windows first says what is wrong with the
    // name itself; so the name is looked at here.
    case EROFS:
    case EBUSY: {
      const DWORD fault = name_fault(path, trailing_separator);
      return fault != 0 ? fault : win32_error_from_errno(error);
    }
    // Some file systems report a non-empty directory as EEXIST.
    case EEXIST: return ERROR_DIR_NOT_EMPTY;
    default: return win32_error_from_errno(error);
  }
}

}  // namespace

// The new directory gets the default permissions, less the umask: the
// POSIX counterpart of the default security Windows gives for null.
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
  if (std::strlen(lpPathName) > MAX_PATH) return fail_with(ERROR_FILENAME_EXCED_RANGE);
  if (mkdir(resolve_dot_parts(lpPathName).c_str(), 0777) == 0) return TRUE;
  set_last_error_from_errno();
  return FALSE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
  if (std::strlen(lpPathName) > MAX_PATH) return fail_with(ERROR_FILENAME_EXCED_RANGE);
  if (*lpPathName == '\0') return fail_with(ERROR_INVALID_NAME);
  const std::string path = resolve_dot_parts(lpPathName);
  if (is_current_directory(path)) return fail_with(ERROR_SHARING_VIOLATION);
  if (rmdir(path.c_str()) == 0) return TRUE;
  const int error = errno;
  return fail_with(removal_error(path, ends_with_separator(lpPathName), error));
}
