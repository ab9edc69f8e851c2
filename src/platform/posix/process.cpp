// The standard handles and the end of the process.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "descriptors.h"
#include "win32_errors.h"

namespace {

// What the C runtime settles on Windows before main, the stand-in settles
// here. A write to a pipe whose reader has gone fails like any other write
// instead of killing the process. A standard descriptor left non-blocking by
// another program is made blocking again (as shells do), because the
// streams read and write through C stdio, which would take "try again" for
// the end of input and drop text; ReadFile and WriteFile wait on their own.
void make_blocking(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags != -1 && (flags & O_NONBLOCK) != 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
}

bool settle_standard_descriptors() {
  make_blocking(0);
  make_blocking(1);
  return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
}

const bool standard_descriptors_settled = settle_standard_descriptors();

}  // namespace

HANDLE GetStdHandle(DWORD nStdHandle) {
  (void)standard_descriptors_settled;
  int descriptor = -1;
  if (nStdHandle == STD_INPUT_HANDLE) descriptor = 0;
  if (nStdHandle == STD_OUTPUT_HANDLE) descriptor = 1;
  // A closed standard descriptor is a process without that standard handle.
  if (descriptor < 0 || fcntl(descriptor, F_GETFD) == -1) {
    set_last_error(ERROR_INVALID_HANDLE);
    return INVALID_HANDLE_VALUE;
  }
  return handle_from_descriptor(descriptor);
}

// Like Windows' ExitProcess from a console program's point of view: the
// process ends here, and nothing buffered in the streams is written.
void ExitProcess(UINT uExitCode) { _exit(static_cast<int>(uExitCode)); }
