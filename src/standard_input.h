// Every read of standard input: the command loop's raw read of a command
// line, and the directory commands' read of a name through std::cin.
#ifndef TARNWICK_STANDARD_INPUT_H
#define TARNWICK_STANDARD_INPUT_H

#include "platform/win32api.h"

// One raw read of up to 1000 bytes into command_buffer, ended by a NUL; the
// number of bytes delivered, 0 at the end of the input or when it failed.
DWORD read_command(HANDLE input_handle, char* command_buffer);

// Reads one word into command_buffer, after flushing std::cout so that a
// prompt is out first; false when no word was stored (the input has ended).
bool read_name(char* command_buffer);

// Whether the input has ended, at any read of a name.
bool input_has_ended();

#endif
