// ReadFile and WriteFile on descriptors. Both block as Windows' do on a
// synchronous handle: an interrupted call is retried and a descriptor that
// someone left non-blocking, or made so at any time, is waited for; its
// flag is left as that program set it. The streams read and write through
// these two as well (standard_streams.cpp).
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>

#include "descriptors.h"
#include "win32_errors.h"

namespace {

// select, for a process that may have no descriptor open at all: it takes
// any descriptor below FD_SETSIZE whatever the limit, and the only ones
// waited for are the standard input and output.
bool select_for(int descriptor, short events) {
  for (;;) {
    fd_set ready = {};
    FD_SET(descriptor, &ready);
    fd_set* const reading = events == POLLIN ? &ready : nullptr;
    fd_set* const writing = events == POLLIN ? nullptr : &ready;
    if (select(descriptor + 1, reading, writing, nullptr, nullptr) != -1) return true;
    if (errno != EINTR) return false;
  }
}

// Waits until the descriptor is ready; false when even the wait fails. poll
// refuses to watch more descriptors than the open-file limit allows
// (EINVAL), so under a limit of 0 the wait is select's.
bool wait_for(int descriptor, short events) {
  pollfd waiting = {descriptor, events, 0};
  while (poll(&waiting, 1, -1) == -1) {
    if (errno == EINVAL) return select_for(descriptor, events);
    if (errno != EINTR) return false;
  }
  return true;
}

bool should_retry(int descriptor, short events) {
  if (errno == EINTR) return true;
  if (errno == EAGAIN || errno == EWOULDBLOCK) return wait_for(descriptor, events);
  return false;
}

}  // namespace

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED /*lpOverlapped*/) {
  const int descriptor = descriptor_from_handle(hFile);
  *lpNumberOfBytesRead = 0;
  for (;;) {
    const ssize_t got = read(descriptor, lpBuffer, nNumberOfBytesToRead);
    if (got >= 0) {
      *lpNumberOfBytesRead = static_cast<DWORD>(got);
      return TRUE;
    }
    if (!should_retry(descriptor, POLLIN)) break;
  }
  set_last_error_from_errno();
  return FALSE;
}

// Windows writes the whole request on a blocking handle, so a short write
// is carried on until every byte is out or the descriptor fails.
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED /*lpOverlapped*/) {
  const int descriptor = descriptor_from_handle(hFile);
  const char* bytes = static_cast<const char*>(lpBuffer);
  DWORD written = 0;
  *lpNumberOfBytesWritten = 0;
  while (written < nNumberOfBytesToWrite) {
    const ssize_t put = write(descriptor, bytes + written, nNumberOfBytesToWrite - written);
    if (put >= 0) {
      written += static_cast<DWORD>(put);
      *lpNumberOfBytesWritten = written;
      continue;
    }
    if (!should_retry(descriptor, POLLOUT)) {
      set_last_error_from_errno();
      return FALSE;
    }
  }
  return TRUE;
}
