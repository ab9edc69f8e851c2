// The standard handles, the end of the process, and what the C runtime
// settles on Windows before main.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "descriptors.h"
#include "win32_errors.h"

namespace {

void ignore_signal(int number) {
  struct sigaction ignoring = {};
  ignoring.sa_handler = SIG_IGN;
  sigaction(number, &ignoring, nullptr);
}

void make_blocking(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags != -1 && (flags & O_NONBLOCK) != 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
}

// Runs before main. A write to a pipe whose reader has gone, or past the
// file-size limit, fails like any other write instead of killing the
// process, as it does on Windows.
[[gnu::constructor]] void settle_process() {
  ignore_signal(SIGPIPE);
  ignore_signal(SIGXFSZ);
  make_standard_descriptors_blocking();
}

}  // namespace

// The streams read and write through C stdio, which takes "try again" from a
// non-blocking descriptor for the end of input or a failed write; ReadFile
// and WriteFile wait on their own. Another program sharing the descriptors
// may set the flag at any time, so, as shells do, it is cleared at start and
// again after every command read.
void make_standard_descriptors_blocking() {
  make_blocking(0);
  make_blocking(1);
}

HANDLE GetStdHandle(DWORD nStdHandle) {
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
