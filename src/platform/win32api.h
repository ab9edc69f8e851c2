// The one place that picks the platform the shell is built for.
//
// The shell calls kernel32 by its own names: on Windows from the
// toolchain's <windows.h>, everywhere else from our POSIX stand-in, which
// the build compiles only when it is not building for Windows. Each
// platform's one C-runtime difference the shell needs comes with it, to the
// file that asks for it.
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
#include "platform/posix/kernel32_posix.h"
#endif

// The C runtime's byte read without a lock, for the one file that reads
// standard input a byte at a time (standard_input.cpp), which asks for it
// by defining TARNWICK_READ_BYTE before it includes this header.
#ifdef TARNWICK_READ_BYTE
#ifdef _WIN32
#include "platform/win32/read_byte.h"
#else
#include "platform/posix/read_byte.h"
#endif
#endif

#endif
