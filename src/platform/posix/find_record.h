// The search record FindFirstFileA and FindNextFileA fill for an entry.
#ifndef TARNWICK_PLATFORM_POSIX_FIND_RECORD_H
#define TARNWICK_PLATFORM_POSIX_FIND_RECORD_H

#include "kernel32_posix.h"

// The size goes in two 32-bit halves. A name longer than the record's room
// (a file system may allow more than 255 bytes, as FUSE does) is cut to its
// first MAX_PATH - 1 bytes, as Windows' record holds them.
void fill_find_record(WIN32_FIND_DATAA* record, const char* name, DWORD attributes,
                      unsigned long long size);

#endif
