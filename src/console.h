// The console channels: std::cout and std::cin on descriptors 1 and 0.
#ifndef TARNWICK_CONSOLE_H
#define TARNWICK_CONSOLE_H

// Gives both streams their 512-byte buffers and ties std::cin to std::cout.
// Runs once, ahead of any input or output.
void set_up_streams();

#endif
