// Win32 error numbers for the POSIX stand-in, and the calling thread's last
// error. The shell prints these numbers, so they must be the ones Windows
// gives for the same situation.
#ifndef TARNWICK_PLATFORM_POSIX_WIN32_ERRORS_H
#define TARNWICK_PLATFORM_POSIX_WIN32_ERRORS_H

#include "kernel32_posix.h"

#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_NO_MORE_FILES 18
#define ERROR_GEN_FAILURE 31
#define ERROR_SHARING_VIOLATION 32
#define ERROR_INVALID_PARAMETER 87
#define ERROR_DISK_FULL 112
#define ERROR_INVALID_NAME 123
#define ERROR_DIR_NOT_EMPTY 145
#define ERROR_BUSY 170
#define ERROR_ALREADY_EXISTS 183
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_NO_DATA 232
#define ERROR_DIRECTORY 267
#define ERROR_CANT_RESOLVE_FILENAME 1921

void set_last_error(DWORD error_number);

// The Win32 error number for an errno value left by a failed POSIX call.
DWORD win32_error_from_errno(int error);

// Sets the last error from errno; for the common "fail with errno" return.
void set_last_error_from_errno();

#endif
