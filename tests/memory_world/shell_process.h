// The shell run as a process inside a program of ours, over whichever
// world answers its calls: main's body and how the process ends, for the
// fake program and both fuzz targets; and, for the fuzz targets, which
// run it again and again, the standard streams as each process starts
// with them, and at the end of a run what the shell's start-up made for
// them given back.
#ifndef TARNWICK_TESTS_MEMORY_WORLD_SHELL_PROCESS_H
#define TARNWICK_TESTS_MEMORY_WORLD_SHELL_PROCESS_H

// src/main.cpp's main, compiled under this name (tests/CMakeLists.txt)
// for the programs that run the shell inside themselves.
int shell_main();

// The shell run as one process: main's body, then the normal end (the C++
// runtime flushes std::cout, then the C library every stdio stream); or,
// when the world ends the process at once (end_shell_process), its code,
// with nothing flushed, as the process would end. Gives the exit status.
unsigned run_shell_process();

// Ends the running process at once with this code, as ExitProcess and
// _exit do: no stream flushed, no destructor run.
[[noreturn]] void end_shell_process(unsigned code);

// Once, before the first run: the C library's and the C++ runtime's own
// streams, which each run starts from and ends on.
void remember_process_streams();

// Before a run: cin tied to cout, no state, on the C library's own stdin
// and stdout.
void start_process();

// After a run: the stdio streams and stream buffers the shell's start-up
// made are closed and freed, their pending text dropped.
void end_process();

#endif
