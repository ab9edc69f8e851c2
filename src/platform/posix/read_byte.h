// C stdio's byte read without a lock, by its POSIX name.
#ifndef TARNWICK_PLATFORM_POSIX_READ_BYTE_H
#define TARNWICK_PLATFORM_POSIX_READ_BYTE_H

#include <cstdio>

inline int read_byte_unlocked(std::FILE* stream) { return getc_unlocked(stream); }

#endif
