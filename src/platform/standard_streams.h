// How std::cin and std::cout reach the standard handles: each platform's
// own file (posix/ or win32/standard_streams.cpp), picked by the build.
#ifndef TARNWICK_PLATFORM_STANDARD_STREAMS_H
#define TARNWICK_PLATFORM_STANDARD_STREAMS_H

// Makes the streams carry the handles' bytes untranslated, through calls
// that wait on a handle with no input yet, as Windows' reads do. Runs once,
// before the streams get their buffers.
void attach_streams_to_handles();

#endif
