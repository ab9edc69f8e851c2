// The system calls of the stand-in, answered by the world (kernel.h). Each
// __wrap_NAME is what the stand-in's call of NAME reaches; outside a run it
// passes the call on to the C library (__real_NAME), for libFuzzer reads its
// corpus with the same calls.
#include "kernel.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "memory_world/shell_process.h"

kernel_world kernel;

// Does not return: the trap ends the process, so libFuzzer keeps the input. __wrap_fcntl relies on
// this and has no return after its last call of it.
void finding(const std::string& what) {
  std::cerr << "fuzz check failed: " << what << "\n";
  __builtin_trap();
}

extern "C" {
// The linker's --wrap option binds each __real_NAME to the C library's NAME and sends calls of
// NAME to __wrap_NAME, so a new wrapper needs its option in the build as well.
ssize_t __real_read(int, void*, size_t);
ssize_t __real_write(int, const void*, size_t);
int __real_poll(pollfd*, nfds_t, int);
int __real_select(int, fd_set*, fd_set*, fd_set*, timeval*);
int __real_mkdir(const char*, mode_t);
int __real_rmdir(const char*);
int __real_stat(const char*, struct stat*);
int __real_lstat(const char*, struct stat*);
int __real_fstat(int, struct stat*);
int __real_fstatat(int, const char*, struct stat*, int);
int __real_open(const char*, int, ...);
int __real_close(int);
int __real_fcntl(int, int, ...);
DIR* __real_opendir(const char*);
DIR* __real_fdopendir(int);
dirent* __real_readdir(DIR*);
int __real_closedir(DIR*);
int __real_dirfd(DIR*);
[[noreturn]] void __real__exit(int);
FILE* __real_fopencookie(void*, const char*, cookie_io_functions_t);
}

namespace {

// The fixture numbers its entries from 3, so no entry of it can be mistaken for the current
// directory or its parent.
constexpr unsigned long current_inode = 1;
constexpr unsigned long parent_inode = 2;  // the current directory's parent, but at the root

// A directory stream of the world: the names it hands out, in order.
struct world_stream {
  int descriptor;
  std::vector<std::string> names;
  std::size_t next = 0;
  // readdir returns a pointer to this one record, so each call overwrites the entry given before.
  dirent entry;
};

// Lets a wrapper set errno and return -1 in one statement; those that return pointers set errno
// themselves.
int fail(int error) {
  errno = error;
  return -1;
}

// A name that leaves the world (absolute, or above the current directory)
// is a read-only place the world does not hold.
bool outside(const std::string& path) {
  // Judged by the start of the text alone: "../x" is outside, while "..x" is an ordinary name.
  return path.empty() == false &&
         (path[0] == '/' || path == ".." || path.compare(0, 3, "../") == 0);
}

std::string without_trailing_slashes(std::string path, bool* had) {
  *had = false;
  // Stops at one character, so that "/" stays "/" and does not become the empty name. "docs//"
  // gives "docs", with *had true.
  while (path.size() > 1 && path.back() == '/') {
    path.pop_back();
    *had = true;
  }
  return path;
}

// The limit holds for each part between slashes, not for the path: the fixture's 255-byte name
// passes, and 256 bytes without a slash do not.
bool part_too_long(const std::string& path) {
  std::size_t part = 0;
  for (char byte : path) {
    part = byte == '/' ? 0 : part + 1;
    if (part > 255) return true;
  }
  return false;
}

// The errno of a walk to the entry's parent: 0 when the parent is a
// directory of the world.
int parent_error(const std::string& path) {
  // Looks up each prefix that ends before a slash: for "docs/inner/x" first "docs", then
  // "docs/inner". The last part is not looked at, but with a trailing slash, as in "a.txt/", the
  // name itself is a prefix and must be a directory. A link to a directory passes, for its entry
  // has the directory flag too.
  std::size_t slash = path.find('/');
  while (slash != std::string::npos) {
    const auto found = kernel.tree.find(path.substr(0, slash));
    if (found == kernel.tree.end()) return ENOENT;
    if (!found->second.directory || found->second.dangling) return ENOTDIR;
    slash = path.find('/', slash + 1);
  }
  return 0;
}

// An entry that is a link holds its target's kind, size and mode, so following it only means using
// these fields; not followed, it shows as a link of size 0.
void fill_stat(struct stat* status, const kernel_entry& entry, bool follow) {
  std::memset(status, 0, sizeof *status);
  status->st_dev = 1;
  status->st_ino = entry.inode;
  status->st_nlink = 1;
  if (entry.link && !follow) {
    status->st_mode = S_IFLNK | 0777;
  } else if (entry.directory) {
    status->st_mode = S_IFDIR | entry.mode;
  } else {
    status->st_mode = S_IFREG | entry.mode;
    status->st_size = entry.size;
  }
}

// For "." and "..", which have no entry in the tree.
void fill_directory_stat(struct stat* status, unsigned long inode) {
  kernel_entry directory;
  directory.directory = true;
  directory.mode = 0755;
  directory.inode = inode;
  fill_stat(status, directory, true);
}

// The root is its own parent: there, a name's leading ".." parts climb
// nowhere.
std::string climbed_at_root(std::string path) {
  // Each turn drops one ".." with the slashes after it: "../..//docs" becomes "..//docs", then
  // "docs", and ".." alone becomes ".". Away from the root the path comes back unchanged.
  while (kernel.at_root && path.compare(0, 2, "..") == 0 && (path.size() == 2 || path[2] == '/')) {
    std::size_t rest = 2;
    while (rest < path.size() && path[rest] == '/') ++rest;
    path = rest < path.size() ? path.substr(rest) : ".";
  }
  return path;
}

// The one path walk behind stat, lstat, fstatat and the harness's own questions. It counts nothing
// and injects no fault, so asking it does not shift which later call a fault hits.
int look_up(const char* name, struct stat* status, bool follow) {
  bool trailing = false;
  const std::string path = climbed_at_root(without_trailing_slashes(name, &trailing));
  if (path == ".") {
    fill_directory_stat(status, current_inode);
    // A directory removed while in use has no links left.
    if (kernel.directory_gone) status->st_nlink = 0;
    return 0;
  }
  if (path == "..") {
    // At the root "." and ".." get the same inode, which is how a program can tell that it is
    // there.
    fill_directory_stat(status, kernel.at_root ? current_inode : parent_inode);
    return 0;
  }
  if (path.empty() || outside(path)) return fail(ENOENT);
  if (part_too_long(path)) return fail(ENAMETOOLONG);
  if (const int error = parent_error(path)) return fail(error);
  const auto found = kernel.tree.find(path);
  if (found == kernel.tree.end()) return fail(ENOENT);
  const kernel_entry& entry = found->second;
  // A trailing slash asks for a directory and so follows the link even for lstat: "to-docs" is a
  // link, "to-docs/" the directory behind it.
  const bool follows = follow || trailing;
  // Must come before the next test: a dangling link with a trailing slash is a missing name, not a
  // file in a directory's place.
  if (follows && entry.dangling) return fail(ENOENT);
  if (trailing && !entry.directory) return fail(ENOTDIR);
  // Asks again as ".", so that the link shows the current directory's inode and, once that is
  // removed, its link count of 0. The second call returns at once, without further recursion.
  if (follows && entry.to_current) return look_up(".", status, true);
  fill_stat(status, entry, follows);
  return 0;
}

// Gives the lowest free number from lowest up, as POSIX requires. With descriptor 0 closed at the
// start, an open gets 0; a duplicate asked for from 3 up gets 3 or more. The stored flag tells
// whether a directory stream holds the descriptor.
int new_descriptor(int lowest, bool stream) {
  if (kernel.no_descriptors) return fail(EMFILE);
  for (int descriptor = lowest;; ++descriptor) {
    const bool standard_closed = (descriptor == 0 && kernel.input_closed) ||
                                 (descriptor == 1 && kernel.output_closed) ||
                                 (descriptor == 2 && kernel.error_closed);
    // A standard descriptor the process started with is in use, though open_descriptors does not
    // list it.
    if (descriptor <= 2 && !standard_closed) continue;
    if (kernel.open_descriptors.count(descriptor) != 0) continue;
    kernel.open_descriptors[descriptor] = stream;
    return descriptor;
  }
}

// A standard descriptor is open if it was so at the start, or if a later open took its free
// number.
bool is_open(int descriptor) {
  if (descriptor == 0) return !kernel.input_closed || kernel.open_descriptors.count(0) != 0;
  if (descriptor == 1) return !kernel.output_closed || kernel.open_descriptors.count(1) != 0;
  if (descriptor == 2) return !kernel.error_closed || kernel.open_descriptors.count(2) != 0;
  return kernel.open_descriptors.count(descriptor) != 0;
}

// Gives the errno set for this call number, or 0 for none. Callers count up before they ask, and
// calls made outside a run return earlier, so they are not counted.
int injected(std::map<unsigned, int>& faults, unsigned number) {
  const auto found = faults.find(number);
  return found == faults.end() ? 0 : found->second;
}

// The listing of the current directory, as readdir gives it: "." first,
// ".." after the first entry (a file system's order is its own), and none
// of them once the directory is gone.
std::vector<std::string> listing_of(const std::string& directory) {
  std::vector<std::string> names;
  // Only the current directory, asked for as the empty string, can be gone; without this its
  // listing would still show the tree.
  if (kernel.directory_gone && directory.empty()) return names;
  names.push_back(".");
  const std::string prefix = directory.empty() ? "" : directory + "/";
  for (const auto& entry : kernel.tree) {
    if (entry.first.compare(0, prefix.size(), prefix) != 0) continue;
    // Keeps direct children only: for "docs" the key "docs/inner" gives "inner", while for the
    // current directory that key has a further slash and is passed over.
    if (entry.first.find('/', prefix.size()) != std::string::npos) continue;
    names.push_back(entry.first.substr(prefix.size()));
    // True just once, after the first entry: adding ".." makes the size 3. The line after the loop
    // adds it for a directory without entries, so a listing that is not gone has at least two
    // names, which rmdir counts on.
    if (names.size() == 2) names.push_back("..");
  }
  if (names.size() == 1) names.push_back("..");
  return names;
}

// The DIR* given out during a run is really a world_stream, so it must reach only the wrapped
// calls and never the C library's.
world_stream* stream_of(DIR* directory) { return reinterpret_cast<world_stream*>(directory); }

// The transient fault a read's or write's next system call meets, if any.
int next_transient() {
  // Each system call uses up one fault, so a list of EINTR and EAGAIN fails two calls and lets the
  // third through. Positive values are errnos, negative ones short writes, and 0 means no fault.
  // Outside a checked ReadFile or WriteFile, current is null and nothing is injected.
  if (kernel.current == nullptr || kernel.current_step >= kernel.current->transient.size())
    return 0;
  return kernel.current->transient[kernel.current_step++];
}

int lasting_fault() {
  if (kernel.current == nullptr || kernel.current_lasting_used) return 0;
  kernel.current_lasting_used = true;
  return kernel.current->lasting;
}

// Alternates between EINTR and ready, so a wait that is repeated gets through. poll and select
// share the flag: a wait interrupted in one is answered by the next in either.
int wait_answer() {
  if (kernel.waits_interrupted && !kernel.wait_interrupted_once) {
    kernel.wait_interrupted_once = true;
    return fail(EINTR);
  }
  kernel.wait_interrupted_once = false;
  return 1;
}

}  // namespace

bool world_directory_in_place(const std::string& path) {
  struct stat status;
  // The link count rules out a current directory that was removed: it still answers as a
  // directory, but with count 0.
  return look_up(path.c_str(), &status, true) == 0 && S_ISDIR(status.st_mode) &&
         status.st_nlink > 0;
}

// A dangling link counts as missing, and so do "." and "..", which are no keys of the tree; the
// caller handles those two itself. When it returns false, *entry is untouched.
bool world_lookup(const std::string& name, kernel_entry* entry) {
  const auto found = kernel.tree.find(name);
  if (found == kernel.tree.end() || found->second.dangling) return false;
  *entry = found->second;
  return true;
}

extern "C" {

ssize_t __wrap_read(int descriptor, void* buffer, size_t size) {
  if (!kernel.active) return __real_read(descriptor, buffer, size);
  if (descriptor != 0 || !is_open(0)) return fail(EBADF);
  // Transient faults come before the lasting one and before any data, so a failed call takes
  // nothing from the chunks.
  if (const int transient = next_transient()) return fail(transient);
  if (const int lasting = lasting_fault()) return fail(lasting);
  // Passes over used-up and empty chunks, for a read that returned 0 bytes would mean the end of
  // the input.
  while (kernel.chunk < kernel.chunks.size() &&
         kernel.offset >= kernel.chunks[kernel.chunk].size()) {
    ++kernel.chunk;
    kernel.offset = 0;
  }
  if (kernel.chunk >= kernel.chunks.size()) return 0;
  // A read never crosses a chunk's end: of a 5-byte chunk, reads of 3 give 3 bytes, then 2.
  const std::string taken = kernel.chunks[kernel.chunk].substr(kernel.offset, size);
  kernel.offset += taken.size();
  // Replaced, not appended to: the ReadFile check compares with the last successful read alone.
  kernel.delivered = taken;
  std::memcpy(buffer, taken.data(), taken.size());
  return static_cast<ssize_t>(taken.size());
}

ssize_t __wrap_write(int descriptor, const void* buffer, size_t size) {
  if (!kernel.active) return __real_write(descriptor, buffer, size);
  // Error output is accepted whole and dropped; it is not part of the output the runs are compared
  // by.
  if (descriptor == 2) return static_cast<ssize_t>(size);
  if (descriptor != 1 || !is_open(1)) return fail(EBADF);
  const int transient = next_transient();
  if (transient > 0) return fail(transient);
  std::size_t taken = size;
  if (transient < 0) {
    // A short write of k bytes (k from 0), never the whole request.
    const std::size_t wanted = static_cast<std::size_t>(-1 - transient);
    // For k of at least 1 the result lies in 1 to size - 1: k = 7 with size 5 gives 1 + 6 % 4 = 3.
    // The test for size <= 1 also keeps the divisor from being 0.
    taken = wanted == 0 || size <= 1 ? 0 : 1 + (wanted - 1) % (size - 1);
  } else if (const int lasting = lasting_fault()) {
    // Nothing of this request is out yet, since read_world strips the short writes from a call
    // that has a lasting fault.
    return fail(lasting);
  }
  kernel.output.append(static_cast<const char*>(buffer), taken);
  return static_cast<ssize_t>(taken);
}

int __wrap_poll(pollfd* descriptors, nfds_t count, int timeout) {
  if (!kernel.active) return __real_poll(descriptors, count, timeout);
  // poll refuses more descriptors than the open-file limit.
  if (kernel.no_descriptors) return fail(EINVAL);
  const int answer = wait_answer();
  // Reports everything asked of the first descriptor as ready; further descriptors are not filled
  // in.
  if (answer == 1) descriptors[0].revents = descriptors[0].events;
  return answer;
}

int __wrap_select(int count, fd_set* reading, fd_set* writing, fd_set* failing, timeval* timeout) {
  if (!kernel.active) return __real_select(count, reading, writing, failing, timeout);
  // The sets stay as the caller filled them, so every descriptor asked about reads as ready. The
  // open-file limit does not matter here, unlike in poll.
  return wait_answer();
}

int __wrap_mkdir(const char* name, mode_t mode) {
  if (!kernel.active) return __real_mkdir(name, mode);
  kernel.directory_call_made = true;
  const std::string path = name;
  // An injected errno skips the checks below and leaves the tree as it was.
  int error = injected(kernel.mkdir_faults, ++kernel.mkdirs);
  if (error == 0) {
    struct stat status;
    if (outside(path)) {
      error = EACCES;
    } else if (kernel.directory_gone || path.empty()) {
      error = ENOENT;
    } else if (part_too_long(path)) {
      error = ENAMETOOLONG;
    } else if (path == "." || kernel.tree.count(path) != 0) {
      error = EEXIST;
    } else if (const int walked = parent_error(path)) {
      error = walked;
    } else if (look_up(path.c_str(), &status, false) == 0) {
      // Catches names that exist but are no key as written, such as "docs/": the parent walk
      // accepts "docs", and the lookup finds it.
      error = EEXIST;
    }
  }
  // Kept on failure too: the harness derives the expected error number from this errno and the
  // path.
  kernel.directory_call_errno = error;
  kernel.made_path = path;
  if (error != 0) return fail(error);
  kernel_entry made;
  made.directory = true;
  // With a umask of 022, a mode of 0777 becomes 0755.
  made.mode = mode & ~kernel.umask & 07777;
  made.inode = kernel.next_inode++;
  kernel.tree[path] = made;
  return 0;
}

int __wrap_rmdir(const char* name) {
  if (!kernel.active) return __real_rmdir(name);
  kernel.directory_call_made = true;
  const std::string path = name;
  int error = injected(kernel.rmdir_faults, ++kernel.rmdirs);
  if (error == 0) {
    const auto found = kernel.tree.find(path);
    if (outside(path)) {
      error = EACCES;
    } else if (path == ".") {
      error = EINVAL;
    } else if (kernel.directory_gone || path.empty()) {
      error = ENOENT;
    } else if (part_too_long(path)) {
      error = ENAMETOOLONG;
    } else if (const int walked = parent_error(path)) {
      error = walked;
    } else if (found == kernel.tree.end()) {
      error = ENOENT;
    } else if (!found->second.directory || found->second.link) {
      // rmdir does not follow a link, so even one to a directory is refused.
      error = ENOTDIR;
    } else if (listing_of(path).size() > 2) {
      // "." and ".." are in the listing, so more than two names means a child: "docs" lists three,
      // "empty" two.
      error = ENOTEMPTY;
    } else {
      kernel.tree.erase(found);
    }
  }
  kernel.directory_call_errno = error;
  return error == 0 ? 0 : fail(error);
}

// Neither stat nor lstat uses up a lookup fault; those are numbered by fstatat calls.
int __wrap_stat(const char* name, struct stat* status) {
  if (!kernel.active) return __real_stat(name, status);
  return look_up(name, status, true);
}

int __wrap_lstat(const char* name, struct stat* status) {
  if (!kernel.active) return __real_lstat(name, status);
  return look_up(name, status, false);
}

int __wrap_open(const char* name, int flags, ...) {
  mode_t mode = 0;
  // The mode is passed only with O_CREAT; reading an argument that was not passed is undefined.
  if ((flags & O_CREAT) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  if (!kernel.active) return __real_open(name, flags, mode);
  // The stand-in opens nothing but the current directory.
  if (std::strcmp(name, ".") != 0) finding(std::string("open of ") + name);
  // open and opendir share this count, so a fault's number refers to both together.
  if (const int error = injected(kernel.open_faults, ++kernel.opens)) {
    kernel.open_errno = error;
    return fail(error);
  }
  // May give 0, 1 or 2 if that one was closed at the start; fdopendir below refuses 0 and 1, so
  // the caller must move the directory higher first.
  const int descriptor = new_descriptor(0, false);
  if (descriptor == -1) kernel.open_errno = errno;
  return descriptor;
}

int __wrap_close(int descriptor) {
  if (!kernel.active) return __real_close(descriptor);
  // The table holds only descriptors opened during the run, so closing an inherited standard one,
  // or closing one twice, ends here.
  if (kernel.open_descriptors.erase(descriptor) == 0) {
    finding("close of descriptor " + std::to_string(descriptor) +
            ", which the stand-in never opened");
  }
  return 0;
}

// The stand-in asks F_GETFD, which takes no argument, and F_DUPFD_CLOEXEC;
// the third argument is taken as the C library's own wrapper takes it.
int __wrap_fcntl(int descriptor, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  const long argument = va_arg(arguments, long);
  va_end(arguments);
  if (!kernel.active) return __real_fcntl(descriptor, command, argument);
  if (!is_open(descriptor)) return fail(EBADF);
  if (command == F_GETFD) return 0;
  if (command == F_DUPFD_CLOEXEC) {
    if (kernel.open_descriptors.count(descriptor) == 0) finding("a standard descriptor duplicated");
    // The copy has an entry of its own, so both it and the first descriptor must be closed before
    // the run ends.
    return new_descriptor(static_cast<int>(argument), false);
  }
  finding("fcntl command " + std::to_string(command));
}

int __wrap_fstat(int descriptor, struct stat* status) {
  if (!kernel.active) return __real_fstat(descriptor, status);
  if (kernel.open_descriptors.count(descriptor) == 0) return fail(EBADF);
  // open admits no name but ".", so its descriptors stand for the current directory and get the
  // same inode as that name.
  fill_directory_stat(status, current_inode);
  return 0;
}

int __wrap_fstatat(int descriptor, const char* name, struct stat* status, int flags) {
  if (!kernel.active) return __real_fstatat(descriptor, name, status, flags);
  if (kernel.open_descriptors.count(descriptor) == 0) return fail(EBADF);
  // Answered before the count goes up, so a look at the parent neither meets a lookup fault nor
  // shifts the numbers of the entries' looks.
  if (std::strcmp(name, "..") == 0) {
    fill_directory_stat(status, kernel.at_root ? current_inode : parent_inode);
    return 0;
  }
  if (const int error = injected(kernel.lookup_faults, ++kernel.lookups)) {
    // check_record needs the name: an entry whose look failed is expected as an empty file, unless
    // readdir's type already showed a directory.
    kernel.failed_lookups.push_back(name);
    return fail(error);
  }
  return look_up(name, status, (flags & AT_SYMLINK_NOFOLLOW) == 0);
}

DIR* __wrap_fdopendir(int descriptor) {
  if (!kernel.active) return __real_fdopendir(descriptor);
  if (kernel.open_descriptors.count(descriptor) == 0) {
    errno = EBADF;
    return nullptr;
  }
  // Started with standard output closed, the shell would otherwise list
  // with the directory open as its standard output.
  if (descriptor <= 1)
    finding("a directory stream on standard descriptor " + std::to_string(descriptor));
  // The stream now owns the descriptor, and closedir releases it.
  kernel.open_descriptors[descriptor] = true;
  // The names are taken here once, so directories made or removed later do not change a listing
  // under way.
  auto* stream = new world_stream{descriptor, listing_of(""), 0, {}};
  return reinterpret_cast<DIR*>(stream);
}

DIR* __wrap_opendir(const char* name) {
  if (!kernel.active) return __real_opendir(name);
  if (const int error = injected(kernel.open_faults, ++kernel.opens)) {
    errno = error;
    return nullptr;
  }
  struct stat status;
  // look_up has already set errno.
  if (look_up(name, &status, true) != 0) return nullptr;
  if (!S_ISDIR(status.st_mode)) {
    errno = ENOTDIR;
    return nullptr;
  }
  const int descriptor = new_descriptor(0, true);
  if (descriptor == -1) return nullptr;
  return reinterpret_cast<DIR*>(new world_stream{descriptor, listing_of(name), 0, {}});
}

dirent* __wrap_readdir(DIR* directory) {
  if (!kernel.active) return __real_readdir(directory);
  world_stream* const stream = stream_of(directory);
  if (const int error = injected(kernel.readdir_faults, ++kernel.readdirs)) {
    kernel.readdir_errno = error;
    errno = error;
    return nullptr;
  }
  // The end leaves errno alone, so a caller can tell it from a failure only by clearing errno
  // before the call.
  if (stream->next >= stream->names.size()) return nullptr;
  const std::string& name = stream->names[stream->next++];
  kernel.handed_out.push_back(name);
  std::memset(&stream->entry, 0, sizeof stream->entry);
  // Copies the final zero too; a 255-byte name then just fills the 256 bytes of d_name on Linux.
  std::memcpy(stream->entry.d_name, name.c_str(), name.size() + 1);
  stream->entry.d_type = DT_UNKNOWN;
  const auto found = kernel.tree.find(name);
  // With untyped entries the type stays DT_UNKNOWN, and the caller has to look at the entry
  // itself. A link is DT_LNK even when it leads to a directory.
  if (!kernel.untyped_entries) {
    if (name == "." || name == ".." ||
        (found != kernel.tree.end() && found->second.directory && !found->second.link)) {
      stream->entry.d_type = DT_DIR;
    } else if (found != kernel.tree.end() && found->second.link) {
      stream->entry.d_type = DT_LNK;
    } else {
      stream->entry.d_type = DT_REG;
    }
  }
  return &stream->entry;
}

int __wrap_closedir(DIR* directory) {
  if (!kernel.active) return __real_closedir(directory);
  world_stream* const stream = stream_of(directory);
  // Without this the run would end with a descriptor still listed, which the harness reports.
  kernel.open_descriptors.erase(stream->descriptor);
  delete stream;
  return 0;
}

int __wrap_dirfd(DIR* directory) {
  if (!kernel.active) return __real_dirfd(directory);
  return stream_of(directory)->descriptor;
}

// Not a system call: the C library's stdio stream over the stand-in's
// reads and writes, which needs memory.
FILE* __wrap_fopencookie(void* cookie, const char* mode, cookie_io_functions_t functions) {
  // The same bits as in streams_without_memory: 1 for the input's stream, 2 for the output's.
  // Unlike the other wrappers, this one uses the C library during a run too, for the stream itself
  // is real.
  const unsigned stream = mode[0] == 'r' ? 1 : 2;
  if (kernel.active && (kernel.streams_without_memory & stream) != 0) {
    errno = ENOMEM;
    return nullptr;
  }
  return __real_fopencookie(cookie, mode, functions);
}

// A real exit would end the fuzzer with the shell, so during a run the code is only recorded and
// control goes to end_shell_process.
void __wrap__exit(int code) {
  if (!kernel.active) __real__exit(code);
  kernel.exited = true;
  kernel.exit_code = code;
  end_shell_process(static_cast<unsigned>(code));
}

}  // extern "C"
