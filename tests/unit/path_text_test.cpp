// How the POSIX stand-in reads a name's "." and ".." parts, as Windows reads
// them in the text: one table, one line per name, including the names no
// scenario row can type safely (above the root, an empty word).
#include "path_text.h"

#include <cstdio>
#include <string>

namespace {

struct resolve_case {
  const char* name;
  const char* resolved;
};

const resolve_case resolve_cases[] = {
    {"m/../z", "z"},      // m need not exist
    {"m/.", "m"},         //
    {"m/..", "."},        // back where the name started
    {"x/y/../z", "x/z"},  //
    {"a/./b/.", "a/b"},   //
    {".//.", "."},        // repeated separators count once
    {"n/", "n"},          // a trailing separator is dropped
    {"a//b", "a/b"},      //
    {".a", ".a"},         // a name that only starts with a dot
    {"..a", "..a"},       //
    {"../..", "../.."},   // above the start of a relative name: kept
    {"../a/..", ".."},    //
    {"/..", "/"},         // above the root: dropped
    {"/a/../..", "/"},    //
    {"//x", "/x"},        // a leading // is the root on POSIX
    {"/", "/"},           //
    {".", "."},           //
    {"", ""},             // an empty name stays empty
};

struct separator_case {
  const char* name;
  bool ends_with_separator;
};

const separator_case separator_cases[] = {
    {"f/", true}, {"f//", true}, {"/", true}, {"f", false}, {"f/.", false}, {"", false},
};

}  // namespace

int main() {
  int failed = 0;
  for (const resolve_case& test : resolve_cases) {
    const std::string resolved = resolve_dot_parts(test.name);
    if (resolved == test.resolved) continue;
    std::printf("resolve_dot_parts(\"%s\"): expected \"%s\", got \"%s\"\n", test.name,
                test.resolved, resolved.c_str());
    ++failed;
  }
  for (const separator_case& test : separator_cases) {
    if (ends_with_separator(test.name) == test.ends_with_separator) continue;
    std::printf("ends_with_separator(\"%s\"): expected %d\n", test.name, test.ends_with_separator);
    ++failed;
  }
  return failed == 0 ? 0 : 1;
}
