// The standard handles, the end of the process, and the signals a failed
// write would raise, ignored before main as Windows raises none.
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

// Runs before main. A write to a pipe whose reader has gone, or past the
// file-size limit, fails like any other write instead of killing the
// process, as it does on Windows.
[[gnu::constructor]] void ignore_write_signals() {
  ignore_signal(SIGPIPE);
  ignore_signal(SIGXFSZ);
}

}  // namespace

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
