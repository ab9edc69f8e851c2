// The one place that knows which platform the shell is built for.
//
// The shell calls kernel32 by its own names. On Windows they come from the
// toolchain's <windows.h>; everywhere else from our small POSIX stand-in,
// which the build puts on the include path only when it is not building for
// Windows. The one C library name the two spell differently is here too.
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

#include <cstdio>

// C stdio's byte read without a lock, under its POSIX name; the Windows C
// runtime calls it _getc_nolock.
inline int getc_unlocked(std::FILE* stream) { return _getc_nolock(stream); }
#else
#include "kernel32_posix.h"
#endif

#endif
