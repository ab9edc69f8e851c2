// Tarnwick: a small interactive command interpreter for the console.
// It takes no arguments and reads its commands from standard input.
#include "command_loop.h"
#include "fatal_error.h"
#include "platform/standard_streams.h"
#include "platform/win32api.h"
#include "stream_buffers.h"

int main() {
  // First: on POSIX this gives stdin and stdout the streams the buffers go to.
  attach_streams_to_handles();
  set_up_stream_buffers();
  HANDLE input_handle = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output_handle = GetStdHandle(STD_OUTPUT_HANDLE);
  // Equal handles mean no usable pair (both missing or both invalid) or one
  // handle doing duty for both; either way the shell cannot talk safely.
  if (input_handle == output_handle) fatal_error("In GetStdHandle", GetLastError());
  return command_loop(input_handle, output_handle);
}
