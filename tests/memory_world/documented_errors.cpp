// Reads docs/errors.tsv, "NUMBER<tab>KEY<tab>MEANING" a line, and
// tests/errno_numbers.tsv, "ERRNO<tab>KEY or NUMBER" a line, both with
// lines of "#" comments; the build gives their paths (TARNWICK_ERRORS_TSV,
// TARNWICK_ERRNO_NUMBERS_TSV).
#include "documented_errors.h"

#include <string.h>  // strerrorname_np

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace {

// The first two fields of each line that is not a comment.
std::map<std::string, std::string> read_pairs(const char* path, bool first_is_value) {
  std::map<std::string, std::string> pairs;
  std::ifstream list(path);
  if (!list) {
    std::fprintf(stderr, "cannot read %s\n", path);
    std::abort();
  }
  std::string line;
  while (std::getline(list, line)) {
    const std::size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    const std::string first = line.substr(0, tab);
    // Without a second tab, find gives npos and the count wraps to a huge value, which substr cuts
    // at the line's end.
    const std::string second = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
    // Number-first lines are turned round so that the key finds the number; a later line with the
    // same map key replaces the earlier one.
    pairs[first_is_value ? second : first] = first_is_value ? first : second;
  }
  return pairs;
}

}  // namespace

std::uint32_t documented_error(const std::string& key) {
  // Read once, at the first call, and kept until the program ends.
  static const std::map<std::string, std::string> numbers = read_pairs(TARNWICK_ERRORS_TSV, true);
  const auto found = numbers.find(key);
  if (found != numbers.end()) return static_cast<std::uint32_t>(std::stoul(found->second));
  std::fprintf(stderr, "docs/errors.tsv has no number with the key \"%s\"\n", key.c_str());
  std::abort();
}

std::uint32_t errno_number(int error) {
  static const std::map<std::string, std::string> numbers =
      read_pairs(TARNWICK_ERRNO_NUMBERS_TSV, false);
  const char* const name = strerrorname_np(error);
  auto found = numbers.find(name != nullptr ? name : "");
  // An errno that has no name, or no line of its own, takes the "*" line; the abort below needs
  // that to be absent too.
  if (found == numbers.end()) found = numbers.find("*");
  if (found == numbers.end()) {
    std::fprintf(stderr, "tests/errno_numbers.tsv has no line for errno %d\n", error);
    std::abort();
  }
  const std::string& number = found->second;
  // A leading digit means the field is the number itself; otherwise it is a key, looked up in the
  // other list, which aborts if it is not there.
  if (std::isdigit(static_cast<unsigned char>(number[0]))) {
    return static_cast<std::uint32_t>(std::stoul(number));
  }
  return documented_error(number);
}
