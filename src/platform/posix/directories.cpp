// CreateDirectoryA and RemoveDirectoryA on mkdir and rmdir.
//
// A name is read as Windows reads it: no longer than MAX_PATH, with its "."
// and ".." parts resolved in the text (path_text.h). Otherwise it is passed
// through byte for byte: a backslash is an ordinary byte of a POSIX name,
// not a separator. A failed rmdir is followed by one look at the name, and
// rmdir_error.h gives Windows' number from the two.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "path_text.h"
#include "rmdir_error.h"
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

// Whether the directory the name would be in is there: the current
// directory, for a name with no separator.
bool parent_is_directory(const std::string& path) {
  const std::size_t last_slash = path.rfind('/');
  return last_slash == std::string::npos || is_directory(path.substr(0, last_slash + 1));
}

// Whether the directory a new name would go in is there and in use: a
// directory that was removed (the shell's own current one, say) has no links
// left, and Windows knows a directory by its name, which is gone.
// (The name has no trailing separator: resolve_dot_parts drops it.)
bool parent_in_place(const std::string& path) {
  const std::size_t last_slash = path.rfind('/');
  const std::string parent = last_slash == std::string::npos ? "." : path.substr(0, last_slash + 1);
  struct stat status = {};
  return stat(parent.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_nlink > 0;
}

// The one look at a name rmdir would not remove, for rmdir_error: what
// stands there now, without following a link, and for a missing name
// whether its parent is there.
name_status status_of_name(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return {name_kind::lookup_failed, errno};
    return {parent_is_directory(path) ? name_kind::nothing : name_kind::no_parent, 0};
  }
  if (!S_ISDIR(status.st_mode)) return {name_kind::non_directory, 0};
  return {holds_entries(path) ? name_kind::directory_with_entries : name_kind::directory, 0};
}

}  // namespace

// The new directory gets the default permissions, less the umask: the
// POSIX counterpart of the default security Windows gives for null. mkdir's
// errno mostly needs no look at the name, as rmdir's does: ENOTDIR can only
// be a part on the way (3), and EEXIST is whatever stands there (183). But
// ENOENT under a parent that is there (/proc takes no new directory) is the
// name not found, 2, as Windows says when only the last part is missing;
// with the parent missing or removed, or an empty name, it is 3.
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
  if (std::strlen(lpPathName) > MAX_PATH) return fail_with(ERROR_FILENAME_EXCED_RANGE);
  const std::string path = resolve_dot_parts(lpPathName);
  if (mkdir(path.c_str(), 0777) == 0) return TRUE;
  const int error = errno;
  if (error == ENOENT && !path.empty() && parent_in_place(path)) {
    return fail_with(ERROR_FILE_NOT_FOUND);
  }
  return fail_with(win32_error_from_errno(error));
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
  if (std::strlen(lpPathName) > MAX_PATH) return fail_with(ERROR_FILENAME_EXCED_RANGE);
  if (*lpPathName == '\0') return fail_with(ERROR_INVALID_NAME);
  const std::string path = resolve_dot_parts(lpPathName);
  if (is_current_directory(path)) return fail_with(ERROR_SHARING_VIOLATION);
  if (rmdir(path.c_str()) == 0) return TRUE;
  const int error = errno;
  return fail_with(rmdir_error(error, status_of_name(path), ends_with_separator(lpPathName)));
}
