// The one place that knows which platform the shell is built for.
//
// The shell calls kernel32 by its own names. On Windows they come from the
// toolchain's <windows.h>; everywhere else from our small POSIX stand-in,
// which the build puts on the include path only when it is not building for
// Windows.
#ifndef TARNWICK_PLATFORM_WIN32API_H
#define TARNWICK_PLATFORM_WIN32API_H

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include "kernel32_posix.h"
#endif

#endif
