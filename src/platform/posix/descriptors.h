// On POSIX a handle stands for a file descriptor: the handle's value is the
// descriptor's number. Descriptor 0 is thus the null pointer, which is fine
// here: nothing in the stand-in gives null the Windows meaning of "no handle".
#ifndef TARNWICK_PLATFORM_POSIX_DESCRIPTORS_H
#define TARNWICK_PLATFORM_POSIX_DESCRIPTORS_H

#include <cstdint>

#include "kernel32_posix.h"

inline HANDLE handle_from_descriptor(int descriptor) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(descriptor));
}

inline int descriptor_from_handle(HANDLE handle) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

#endif
