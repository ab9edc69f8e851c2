/*
 * Packs one entry's attributes, size and name into the caller's search record.
 */
#include "find_record.h"

#include <cstring>

void fill_find_record(WIN32_FIND_DATAA* record, const char* name, DWORD attributes,
                      unsigned long long size) {
  record->dwFileAttributes = attributes;
  record->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  record->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  std::strncpy(record->cFileName, name, MAX_PATH - 1);
  // strncpy adds no NUL when the name has 259 bytes or more.
  record->cFileName[MAX_PATH - 1] = '\0';
}
