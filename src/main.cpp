// Tarnwick: a small interactive command interpreter for the console.
// It takes no arguments and reads its commands from standard input.
#include "command_loop.h"
#include "console.h"
#include "fatal_error.h"
#include "platform/win32api.h"

int main() {
  set_up_streams();
  HANDLE input_handle = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output_handle = GetStdHandle(STD_OUTPUT_HANDLE);
  // Equal handles mean no usable pair (both missing or both invalid) or one
  // handle doing duty for both; either way the shell cannot talk safely.
  if (input_handle == output_handle) fatal_error("In GetStdHandle", GetLastError());
  return command_loop(input_handle, output_handle);
}
