// Fuzzes the whole shell as it ships: main's body, the streams as
// attach_streams_to_handles and set_up_stream_buffers make them (on POSIX,
// stdio streams over ReadFile and WriteFile), the command loop and every
// command, over the in-memory world; and the end of the process, where the
// streams flush themselves.
//
// Input: six bytes of faults, then chunks, each what one read of standard
// input gets: a length byte and that many bytes, or 255 and a two-byte
// length (high byte first) for a chunk of any length.
//   byte 0: 1 searches fail to start, 2 descriptor 0 closed, 4 descriptor 1
//           closed, 8 one handle for both (GetStdHandle)
//   byte 1: the writes that fail: bit k the (k+1)-th, bit 7 also all after
//   byte 2: the read that fails (from 1; 0 none)
//   byte 3: a listing breaks off after that many entries (0 never)
//   byte 4: the directory calls that fail, as byte 1
//   byte 5: how they fail (one of the kinds in world_faults.h)
//
// Beyond "no crash" it compares the run with a model of the shell written
// apart from it (shell_model.cpp): every platform call in order (what is
// read and written and how much, the directory calls, the searches), the
// exact bytes written, the tree left behind, and main's result or the exit
// code. A search left open at the end is a finding too.

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "memory_world/input_chunks.h"
#include "memory_world/memory_world.h"
#include "memory_world/shell_process.h"
#include "shell_model.h"

namespace {

std::string joined(const std::vector<std::string>& lines, std::size_t from) {
  std::string all;
  for (std::size_t at = from; at < lines.size() && at < from + 8; ++at) all += lines[at] + " | ";
  return all;
}

std::string tree(const std::map<std::string, world_entry>& entries) {
  std::string all;
  for (const auto& entry : entries) {
    all += entry.first.substr(0, 40) + ":" + std::to_string(entry.second.size) + ":" +
           std::to_string(entry.second.attributes) + " ";
  }
  return all;
}

[[noreturn]] void fail(const char* why, const std::string& expected, const std::string& actual) {
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  finding(std::string(why) + ", from byte " + std::to_string(at) +
          "\n  expected: " + expected.substr(at, 160) + "\n  actual:   " + actual.substr(at, 160));
}

void compare_with_model(const model_world& before, unsigned status) {
  if (search_is_open()) finding("a search left open at the end of the run");
  const model_session expected = predict_session(before);
  std::size_t call = 0;
  while (call < expected.calls.size() && call < world.calls.size() &&
         expected.calls[call] == world.calls[call]) {
    ++call;
  }
  if (call < expected.calls.size() || call < world.calls.size()) {
    finding("platform calls differ from call " + std::to_string(call) + "\n  expected: " +
            joined(expected.calls, call) + "\n  actual:   " + joined(world.calls, call));
  }
  if (expected.output != world.output) fail("output", expected.output, world.output);
  if (expected.entries != world.entries) fail("tree", tree(expected.entries), tree(world.entries));
  if (expected.exited != world.exited) fail("how the process ended", "", "");
  if (expected.status != status) {
    fail("result", std::to_string(expected.status), std::to_string(status));
  }
}

world_faults faults_from(const std::uint8_t* data, std::size_t size) {
  auto byte = [&](std::size_t at) -> std::uint8_t { return at < size ? data[at] : 0; };
  world_faults faults;
  faults.search_fails = (byte(0) & 1) != 0;
  faults.input_closed = (byte(0) & 2) != 0;
  faults.output_closed = (byte(0) & 4) != 0;
  faults.one_handle = (byte(0) & 8) != 0;
  faults.writes_failing = byte(1);
  faults.read_failing = byte(2);
  faults.listing_breaks_after = byte(3);
  faults.directory_calls_failing = byte(4);
  faults.injected_kind = byte(5) % injected_error_kinds;
  return faults;
}

constexpr std::size_t fault_bytes = 6;

// Hidden directory, read-only file, empty file, 4 GiB exactly and 4 GiB
// and 5 bytes (the high half of the size), a name of 255 bytes.
std::map<std::string, world_entry> fixture() {
  return {{"docs", {0, 0x10}},
          {"docs/inner", {0, 0x10}},
          {"hidden", {0, 0x12}},
          {"a.txt", {900, 0x20}},
          {"empty", {0, 0x80}},
          {"notes.txt", {12, 0x21}},
          {"four-gib", {1LL << 32, 0x20}},
          {"big", {4294967301LL, 0x80}},
          {std::string(255, 'n'), {7, 0x80}}};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  remember_process_streams();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  world = memory_world();
  world.faults = faults_from(data, size);
  world.chunks = input_chunks(data, size, fault_bytes);
  world.entries = fixture();
  reset_platform();
  model_world before;
  before.chunks = world.chunks;
  before.entries = world.entries;
  before.faults = world.faults;

  start_process();
  const unsigned status = run_shell_process();
  end_process();
  compare_with_model(before, status);
  return 0;
}
