// The pieces of standard input a fuzz input gives, for both fuzz targets:
// from byte at on, a length byte and that many bytes, or 255 and a
// two-byte length (high byte first) and that many; a last piece may be cut
// short by the input's end. Each piece is what one read of the shell gets.
#ifndef TARNWICK_TESTS_FUZZ_INPUT_CHUNKS_H
#define TARNWICK_TESTS_FUZZ_INPUT_CHUNKS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::vector<std::string> input_chunks(const std::uint8_t* data, std::size_t size, std::size_t at);

#endif
