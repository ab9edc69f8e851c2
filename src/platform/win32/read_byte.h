// C stdio's byte read without a lock, by the Windows C runtime's name.
#ifndef TARNWICK_PLATFORM_WIN32_READ_BYTE_H
#define TARNWICK_PLATFORM_WIN32_READ_BYTE_H

#include <cstdio>

inline int read_byte_unlocked(std::FILE* stream) { return _getc_nolock(stream); }

#endif
