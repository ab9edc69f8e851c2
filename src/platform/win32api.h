// The one place that knows which platform the shell is built for.
//
// The shell calls kernel32 by its own names. On Windows they come from the
// toolchain's <windows.h>; everywhere else from our small POSIX stand-in,
// which the build compiles only when it is not building for Windows. The C
// library's few differences between the two are here too.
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

// C stdio's byte read without a lock: the Windows C runtime's name for it.
inline int read_byte_unlocked(std::FILE* stream) { return _getc_nolock(stream); }

// The C runtime's text mode on descriptor 0 does more than turn CR LF into
// LF: after a read that ends in CR it reads one byte more, waiting, to see
// whether an LF follows, and keeps a byte that is not one for itself, out
// of the command loop's reach; and it takes 0x1A for the end of the input.
// A name ending in a lone CR thus swallowed the next command's first byte.
// Untranslated, the CR of a CR LF stays in front of the LF; both are white
// space, so no word changes. The runtime's streams read and write through
// the handles' own calls, which wait: nothing more is needed for them.
inline void prepare_standard_streams() { _setmode(0, _O_BINARY); }
#else
#include <cstdio>

#include "platform/posix/kernel32_posix.h"

inline int read_byte_unlocked(std::FILE* stream) { return getc_unlocked(stream); }

// POSIX never translates. The streams are made to read and write through
// ReadFile and WriteFile, which wait on a descriptor left non-blocking as
// Windows' calls wait (standard_streams.cpp).
void prepare_standard_streams();
#endif

#endif
