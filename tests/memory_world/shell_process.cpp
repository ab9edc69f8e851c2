// A process that ends at once (ExitProcess, or _exit below the stand-in)
// leaves by a jump back to run_shell_process, past the shell's frames, none
// of which runs on, as none would in the real process.
//
// attach_streams_to_handles makes, once per process, two stdio streams and
// the stream buffers over them, which live until the process ends, by
// design. A fuzz run is a process, so it runs in each run, as main calls it;
// and the target gives back here what it made, else each run would leak
// them. Pending text is dropped first: after ExitProcess it is lost, as it
// is when a process ends that way; after the normal end there is none.
#include "shell_process.h"

#include <stdio_ext.h>

#include <csetjmp>
#include <cstdio>
#include <iostream>

namespace {

// Where end_shell_process leaves to.
std::jmp_buf process_end;
unsigned exit_code = 0;

std::FILE* process_stdin = nullptr;
std::FILE* process_stdout = nullptr;
std::streambuf* process_cin = nullptr;
std::streambuf* process_cout = nullptr;

void give_back(std::FILE*& standard, std::FILE* process_own) {
  if (standard == process_own) return;
  __fpurge(standard);
  std::fclose(standard);
  standard = process_own;
}

}  // namespace

void remember_process_streams() {
  process_stdin = stdin;
  process_stdout = stdout;
  process_cin = std::cin.rdbuf();
  process_cout = std::cout.rdbuf();
}

void start_process() {
  std::cin.clear();
  std::cout.clear();
  std::cin.width(0);
  std::cin.tie(&std::cout);
  std::clearerr(stdin);
  std::clearerr(stdout);
}

void end_process() {
  std::streambuf* const made_cin = std::cin.rdbuf(process_cin);
  std::streambuf* const made_cout = std::cout.rdbuf(process_cout);
  // Made in storage of the streams' own: ended, not freed.
  if (made_cin != process_cin) made_cin->~basic_streambuf();
  if (made_cout != process_cout) made_cout->~basic_streambuf();
  give_back(stdin, process_stdin);
  give_back(stdout, process_stdout);
}

unsigned run_shell_process() {
  if (setjmp(process_end) != 0) return exit_code;
  const unsigned status = static_cast<unsigned>(shell_main());
  std::cout.flush();
  std::fflush(stdout);
  return status;
}

void end_shell_process(unsigned code) {
  exit_code = code;
  std::longjmp(process_end, 1);
}
