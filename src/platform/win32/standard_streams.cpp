// std::cin and std::cout on Windows: the C runtime's streams already read
// and write through the handles' own calls, which wait; only standard
// input's text mode is taken off.
//
// Text mode does more than turn CR LF into LF: after a read that ends in
// CR it reads one byte more, waiting, to see whether an LF follows, and
// keeps a byte that is not one out of the command loop's reach; and it
// takes 0x1A for the end of the input. Untranslated, the CR of a CR LF
// stays in front of the LF; both are white space, so no word changes.
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <io.h>

void attach_streams_to_handles() { _setmode(0, _O_BINARY); }
