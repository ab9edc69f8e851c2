// FindFirstFileA, FindNextFileA and FindClose on a directory stream.
//
// Entries are read from the open directory one at a time, in the file
// system's order, and handed out as they come: nothing is collected or
// sorted, so a listing takes the same memory for ten entries or a million.
// The search handle holds the DIR stream.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "find_record.h"
#include "win32_errors.h"

namespace {

// The shell lists the current directory with "*.*" and nothing else; on
// Windows that pattern matches every name, with or without a dot.
bool matches_every_name(LPCSTR pattern) {
  return std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0;
}

// Opens the current directory on a descriptor other than standard input's
// or output's, as hygiene: started with descriptor 1 closed, the shell would
// otherwise list with the directory open as its standard output. (With
// descriptor 0 closed the first command read ends the run before any
// listing.) Descriptor 2 may be taken: the shell never writes standard
// error, and started with it closed under a limit of three descriptors, 2
// is the only one a listing can have.
int open_current_directory() {
  const int opened = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened == -1 || opened > 1) return opened;
  const int moved = fcntl(opened, F_DUPFD_CLOEXEC, 2);
  const int saved_errno = errno;
  close(opened);
  errno = saved_errno;
  return moved;
}

// A directory is known from the entry type where the file system gives it,
// with no stat. Anything else needs one stat, relative to the open
// directory; it follows a symbolic link, so a link shows as what it points
// to, and a dangling one as an empty file.
void fill_find_data(DIR* directory, const dirent* entry, WIN32_FIND_DATAA* data) {
  struct stat status;
  if (entry->d_type == DT_DIR) {
    fill_find_record(data, entry->d_name, FILE_ATTRIBUTE_DIRECTORY, 0);
  } else if (fstatat(dirfd(directory), entry->d_name, &status, 0) != 0) {
    fill_find_record(data, entry->d_name, FILE_ATTRIBUTE_NORMAL, 0);
  } else if (S_ISDIR(status.st_mode)) {
    fill_find_record(data, entry->d_name, FILE_ATTRIBUTE_DIRECTORY, 0);
  } else {
    fill_find_record(data, entry->d_name, FILE_ATTRIBUTE_NORMAL,
                     static_cast<unsigned long long>(status.st_size));
  }
}

// What a search handle points to: the open directory, and whether it is
// the root.
struct directory_search {
  DIR* directory;
  bool at_root;
};

// The root of the file system is its own parent. A Windows drive's root
// has no "." or ".." entries, and Windows' search gives them for every other
// directory; so the root here lists neither, as the Windows build does at
// Z:\ or C:\. (The root of another mounted file system is not the root:
// its ".." is the folder it is mounted on.)
bool is_root(DIR* directory) {
  struct stat here;
  struct stat parent;
  return fstat(dirfd(directory), &here) == 0 && fstatat(dirfd(directory), "..", &parent, 0) == 0 &&
         here.st_dev == parent.st_dev && here.st_ino == parent.st_ino;
}

bool is_dot_entry(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// The next entry, or false at the end of the directory (ERROR_NO_MORE_FILES)
// or when reading it fails.
bool next_entry(const directory_search& search, WIN32_FIND_DATAA* data) {
  const dirent* entry = nullptr;
  do {
    errno = 0;
    entry = readdir(search.directory);
  } while (entry != nullptr && search.at_root && is_dot_entry(entry->d_name));
  if (entry == nullptr) {
    set_last_error(errno == 0 ? ERROR_NO_MORE_FILES : win32_error_from_errno(errno));
    return false;
  }
  fill_find_data(search.directory, entry, data);
  return true;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (!matches_every_name(lpFileName)) {
    set_last_error(ERROR_INVALID_PARAMETER);  // GCOVR_EXCL_LINE: the shell lists with *.* alone
    return INVALID_HANDLE_VALUE;              // GCOVR_EXCL_LINE: the same
  }
  const int descriptor = open_current_directory();
  if (descriptor == -1) {
    set_last_error_from_errno();
    return INVALID_HANDLE_VALUE;
  }
  DIR* directory = fdopendir(descriptor);
  if (directory == nullptr) {
    set_last_error_from_errno();
    close(descriptor);
    return INVALID_HANDLE_VALUE;
  }
  // A few bytes, which no row can make the heap refuse at this point.
  directory_search* const search = new (std::nothrow) directory_search;
  if (search == nullptr) {
    set_last_error(ERROR_NOT_ENOUGH_MEMORY);  // GCOVR_EXCL_LINE: no memory for a search's bytes
    closedir(directory);                      // GCOVR_EXCL_LINE: the same
    return INVALID_HANDLE_VALUE;              // GCOVR_EXCL_LINE: the same
  }
  search->directory = directory;
  search->at_root = is_root(directory);
  if (!next_entry(*search, lpFindFileData)) {
    // An empty search is "file not found" on Windows, not "no more files".
    if (GetLastError() == ERROR_NO_MORE_FILES) set_last_error(ERROR_FILE_NOT_FOUND);
    closedir(directory);
    delete search;
    return INVALID_HANDLE_VALUE;
  }
  return search;
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  return next_entry(*static_cast<directory_search*>(hFindFile), lpFindFileData) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE hFindFile) {
  directory_search* const search = static_cast<directory_search*>(hFindFile);
  const int closed = closedir(search->directory);
  delete search;
  if (closed == 0) return TRUE;
  set_last_error_from_errno();
  return FALSE;
}
