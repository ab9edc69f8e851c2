// The program the fake rows start: the shell as it ships (main's body, the
// POSIX streams, the command loop and every command) over the in-memory
// world (tests/memory_world/memory_world.h), set up from the row's script, to reach
// what a real system will not do on demand: equal standard handles, any
// error number, a write that fails, a search that breaks off.
//
// The script comes in the environment variable TARNWICK_FAKE as
// "key=value;key=value":
//   handles=equal          one handle for both standard handles
//   last_error=N           the last error before any call sets it
//   failing_writes=K,...   those WriteFile calls fail, counting from 1 (up to 7)
//   entries=A:SIZE:NAME|…  what the current directory holds, in the order a
//                          search lists it (A: attributes in hex); it is the
//                          root, so no "." or ".." is listed
//   next_fails_after=K     FindNextFileA fails after K entries
//   mkdir_error=N          CreateDirectoryA fails with N
//   rmdir_error=N          RemoveDirectoryA fails with N
//
// The program first reads its standard input to the end, each read one
// chunk of the world's input, as the row sends it piece by piece; then runs
// the shell; then writes what the shell wrote to standard output, "search
// closed" to standard error for each search closed, makes or removes in
// its current directory what the shell made or removed, and ends with the
// shell's status.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "memory_world/memory_world.h"
#include "memory_world/shell_process.h"

namespace {

std::string script_value(const char* key) {
  const char* script = std::getenv("TARNWICK_FAKE");
  if (script == nullptr) return "";
  const std::string text = std::string(";") + script + ";";
  const std::string wanted = std::string(";") + key + "=";
  const std::size_t at = text.find(wanted);
  if (at == std::string::npos) return "";
  const std::size_t start = at + wanted.size();
  return text.substr(start, text.find(';', start) - start);
}

unsigned script_number(const char* key) {
  return static_cast<unsigned>(std::strtoull(script_value(key).c_str(), nullptr, 10));
}

std::uint8_t failing_writes_mask(const std::string& list) {
  std::uint8_t mask = 0;
  for (std::size_t at = 0; at < list.size();) {
    const unsigned write = static_cast<unsigned>(std::strtoul(list.c_str() + at, nullptr, 10));
    if (write >= 1 && write <= 7) mask = static_cast<std::uint8_t>(mask | 1u << (write - 1));
    const std::size_t comma = list.find(',', at);
    at = comma == std::string::npos ? list.size() : comma + 1;
  }
  return mask;
}

// "A:SIZE:NAME|A:SIZE:NAME...", in listing order.
void lay_out_entries(const std::string& entries) {
  unsigned place = 0;
  for (std::size_t at = 0; at < entries.size();) {
    std::size_t end = entries.find('|', at);
    if (end == std::string::npos) end = entries.size();
    const std::string entry = entries.substr(at, end - at);
    at = end + 1;
    const std::size_t first = entry.find(':');
    const std::size_t second = entry.find(':', first + 1);
    const std::string name = entry.substr(second + 1);
    world.entries[name] = {std::strtoll(entry.c_str() + first + 1, nullptr, 10),
                           static_cast<std::uint32_t>(std::strtoul(entry.c_str(), nullptr, 16))};
    world.listing_place[name] = place++;
  }
}

void set_up_world_from_script() {
  world.faults.one_handle = script_value("handles") == "equal";
  world.faults.writes_failing = failing_writes_mask(script_value("failing_writes"));
  world.faults.listing_breaks_after = script_number("next_fails_after");
  world.last_error_at_start = script_number("last_error");
  world.make_error = script_number("mkdir_error");
  world.remove_error = script_number("rmdir_error");
  world.at_root = true;
  lay_out_entries(script_value("entries"));
  world.faults.input_closed = fcntl(0, F_GETFD) == -1;
  world.faults.output_closed = fcntl(1, F_GETFD) == -1;
}

void read_input_to_its_end() {
  static char buffer[65536];
  for (;;) {
    const ssize_t got = read(0, buffer, sizeof buffer);
    if (got <= 0) return;
    world.chunks.emplace_back(buffer, static_cast<std::size_t>(got));
  }
}

void write_all(int descriptor, const std::string& text) {
  for (std::size_t written = 0; written < text.size();) {
    const ssize_t put = write(descriptor, text.data() + written, text.size() - written);
    if (put <= 0) return;
    written += static_cast<std::size_t>(put);
  }
}

// The directories the shell made or removed in the world, made or removed
// here too, so that the row sees them in the tree it leaves.
void carry_out_tree_changes(const std::map<std::string, world_entry>& before) {
  for (const auto& entry : world.entries) {
    if (before.count(entry.first) == 0) mkdir(entry.first.c_str(), 0777);
  }
  for (auto entry = before.rbegin(); entry != before.rend(); ++entry) {
    if (world.entries.count(entry->first) == 0) rmdir(entry->first.c_str());
  }
}

}  // namespace

int main() {
  set_up_world_from_script();
  read_input_to_its_end();
  reset_platform();
  const std::map<std::string, world_entry> before = world.entries;
  const unsigned status = run_shell_process();
  write_all(1, world.output);
  for (const std::string& call : world.calls) {
    if (call == "FindClose") write_all(2, "search closed\n");
  }
  carry_out_tree_changes(before);
  _exit(static_cast<int>(status));
}
