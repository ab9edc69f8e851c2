// How Windows reads a path before any file system sees it, for the calls
// that take a directory's name.
#ifndef TARNWICK_PLATFORM_POSIX_PATH_TEXT_H
#define TARNWICK_PLATFORM_POSIX_PATH_TEXT_H

#include <string>

// The name with its "." and ".." parts resolved in the text, and repeated
// and trailing separators dropped: "m/../z" is "z", "m/." is "m", "m/.." is
// ".". A ".." that climbs above the start of a relative name stays, and one
// above the root of an absolute name is dropped. An empty name stays empty.
std::string resolve_dot_parts(const char* name);

// Whether the name ends in a separator, which Windows keeps in mind: "f/"
// names a directory, so a file f is not what it means.
bool ends_with_separator(const char* name);

#endif
