// The command loop's buffer, lent to the directory commands for the name
// they read.
#ifndef TARNWICK_COMMAND_BUFFER_H
#define TARNWICK_COMMAND_BUFFER_H

#include <cstddef>

// Room for 1000 bytes of input and the NUL that ends them.
constexpr std::size_t command_buffer_size = 1001;

#endif
