// The one place that knows which platform the shell is built for.
//
// The shell calls kernel32 by its own names. On Windows they come from the
// toolchain's <windows.h>; everywhere else from our small POSIX stand-in,
// which the build puts on the include path only when it is not building for
// Windows. The C library's few differences between the two are here too.
#ifndef TARNWICK_PLATFORM_WIN32API_H
#define TARNWICK_PLATFORM_WIN32API_H

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

// C stdio's byte read without a lock, under its POSIX name; the Windows C
// runtime calls it _getc_nolock.
inline int getc_unlocked(std::FILE* stream) { return _getc_nolock(stream); }

// The C runtime's text mode on descriptor 0 does more than turn CR LF into
// LF: after a read that ends in CR it reads one byte more, waiting, to see
// whether an LF follows, and keeps a byte that is not one for itself, out
// of the command loop's reach; and it takes 0x1A for the end of the input.
// A name ending in a lone CR thus swallowed the next command's first byte.
// Untranslated, the CR of a CR LF stays in front of the LF; both are white
// space, so no word changes.
inline void read_standard_input_untranslated() { _setmode(0, _O_BINARY); }
#else
#include "kernel32_posix.h"

// POSIX never translates.
inline void read_standard_input_untranslated() {}
#endif

#endif
