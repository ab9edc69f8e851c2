/*
 * Cuts length-prefixed pieces off a byte buffer until it is used up: 2, 'a', 'b', 0 gives "ab" and
 * an empty piece.
 */
#include "input_chunks.h"

std::vector<std::string> input_chunks(const std::uint8_t* data, std::size_t size, std::size_t at) {
  std::vector<std::string> chunks;
  while (at < size) {
    std::size_t length = data[at++];
    // With under two bytes left, 255 stays a plain length.
    if (length == 255 && size - at >= 2) {
      length = static_cast<std::size_t>(data[at]) << 8 | data[at + 1];
      at += 2;
    }
    const std::size_t taken = length < size - at ? length : size - at;
    chunks.emplace_back(reinterpret_cast<const char*>(data + at), taken);
    at += taken;
  }
  return chunks;
}
