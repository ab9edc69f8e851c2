#ifndef TARNWICK_COMMAND_LOOP_H
#define TARNWICK_COMMAND_LOOP_H

#include "platform/win32api.h"

// Reads and runs commands until "exit" or the end of input, then writes the
// farewell text. Returns that write's success flag.
BOOL command_loop(HANDLE input_handle, HANDLE output_handle);

#endif
