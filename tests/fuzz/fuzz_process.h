// Each fuzz run is a process of its own, for both fuzz targets: the
// standard streams as a process starts with them, and at the end of the
// run what the shell's start-up made for them given back.
#ifndef TARNWICK_TESTS_FUZZ_FUZZ_PROCESS_H
#define TARNWICK_TESTS_FUZZ_FUZZ_PROCESS_H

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
