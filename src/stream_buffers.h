// The buffers of std::cout and std::cin, and when their text moves.
#ifndef TARNWICK_STREAM_BUFFERS_H
#define TARNWICK_STREAM_BUFFERS_H

// Gives both streams their 512-byte buffers and ties std::cin to std::cout.
// Runs once, after the streams are attached to the handles and ahead of any
// input or output.
void set_up_stream_buffers();

#endif
