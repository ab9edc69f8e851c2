#ifndef TARNWICK_FATAL_ERROR_H
#define TARNWICK_FATAL_ERROR_H

#include "platform/win32api.h"

// Reports the failed step and its error number on standard output, then
// ends the process with that number as exit status. Never returns.
[[noreturn]] void fatal_error(const char* text, DWORD error_number);

#endif
