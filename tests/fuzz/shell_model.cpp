// The shell told as a sequence of platform calls, with nothing of the
// shell's own code: the command loop's raw reads of up to 1000 bytes, the
// input stream's reads of 512 (its stdio buffer), the output stream's 512
// bytes of pending text written out when full, at each line ended and each
// read of a name (the tie), and at the end of the process; the farewell
// written straight to the handle; the directory calls and the searches.
//
// Where a call fails the model says what the C library and the streams make
// of it: a failed write of the output stream loses what was pending and
// leaves the stream failed, so that nothing more goes out through it; a
// failed read of the input stream is, to the shell, the end of its input.
//
// The error numbers come from docs/errors.tsv, found by their keys, never
// from the stand-in's constants: a wrong constant there shows as a number
// the model does not print.
#include "shell_model.h"

#include <cstddef>
#include <cstring>

#include "memory_world/documented_errors.h"

namespace {

constexpr int end_of_input = -1;
constexpr std::size_t stream_buffer_size = 512;
constexpr std::size_t command_read_size = 1000;
constexpr std::uint32_t directory_attribute = 0x10;

// README.md's exit status when both standard descriptors are closed: the
// number of an invalid handle.
constexpr unsigned invalid_handle_error = 6;

bool is_white(int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

bool starts(const std::string& text, const char* word) {
  return text.compare(0, std::strlen(word), word) == 0;
}

struct model {
  const model_world& world;
  const world_faults& faults;
  model_session session;
  std::size_t chunk = 0;
  std::size_t offset = 0;
  unsigned reads = 0;
  unsigned writes = 0;
  unsigned directory_calls = 0;
  std::string input_handle;
  std::string output_handle;

  // The input stream: what it has read and not yet taken; whether a read of
  // it met the end or failed; and std::cin's flags.
  std::string unread;
  std::size_t unread_at = 0;
  bool stream_ended = false;
  bool input_eof = false;
  bool input_fail = false;

  // The output stream's pending text, and whether a write of it failed.
  std::string pending;
  bool output_failed = false;

  explicit model(const model_world& w) : world(w), faults(w.faults) { session.entries = w.entries; }

  void call(const std::string& line) { session.calls.push_back(line); }

  // One ReadFile: at most limit bytes of the current chunk; false when it
  // fails.
  bool read(const std::string& handle, std::size_t limit, std::string& taken) {
    call("ReadFile " + handle + " " + std::to_string(limit));
    ++reads;
    taken.clear();
    if (handle == "invalid" || faults.input_closed || reads == faults.read_failing) return false;
    while (chunk < world.chunks.size() && offset >= world.chunks[chunk].size()) {
      ++chunk;
      offset = 0;
    }
    if (chunk == world.chunks.size()) return true;
    taken = world.chunks[chunk].substr(offset, limit);
    offset += taken.size();
    return true;
  }

  // One WriteFile; false when it fails.
  bool write(const std::string& handle, const std::string& text) {
    call("WriteFile " + handle + " " + std::to_string(text.size()));
    ++writes;
    if (handle == "invalid" || faults.output_closed || call_fails(faults.writes_failing, writes)) {
      return false;
    }
    session.output += text;
    return true;
  }

  int peek() {
    if (unread_at < unread.size()) return static_cast<unsigned char>(unread[unread_at]);
    if (stream_ended) return end_of_input;
    unread_at = 0;
    if (!read("0", stream_buffer_size, unread) || unread.empty()) {
      stream_ended = true;
      unread.clear();
      return end_of_input;
    }
    return static_cast<unsigned char>(unread[0]);
  }

  void take() { ++unread_at; }

  void flush() {
    if (output_failed || pending.empty()) return;
    if (!write("1", pending)) output_failed = true;
    pending.clear();
  }

  void insert(const std::string& text) {
    for (char byte : text) {
      if (output_failed) return;
      if (pending.size() == stream_buffer_size) flush();
      if (!output_failed) pending += byte;
    }
  }

  void end_line(const std::string& text) {
    insert(text + "\n");
    flush();
  }

  // A word of at most 1000 bytes; false when none was stored.
  bool read_name(std::string& word) {
    if (input_eof || input_fail) {
      input_fail = true;
      return false;
    }
    flush();  // the tie: the prompt goes out before the read
    int byte = peek();
    while (is_white(byte)) {
      take();
      byte = peek();
    }
    if (byte == end_of_input) {
      input_eof = input_fail = true;
      return false;
    }
    word.clear();
    for (;;) {
      byte = peek();
      if (byte == end_of_input) {
        input_eof = true;
        break;
      }
      if (is_white(byte) || word.size() == command_read_size) break;
      word += static_cast<char>(byte);
      take();
    }
    // What is left of a word too long is dropped, up to its white space.
    while (!input_eof) {
      byte = peek();
      if (byte == end_of_input) {
        input_eof = true;
      } else if (is_white(byte)) {
        break;
      } else {
        take();
      }
    }
    return true;
  }

  // The world's rules for names, told again: a name too long, an empty
  // one, and an injected failure come before anything that stands there.
  std::uint32_t refused(const std::string& name) {
    ++directory_calls;
    if (call_fails(faults.directory_calls_failing, directory_calls)) {
      if (faults.injected_kind == injected_error_kinds - 1) return injected_past_2_31;
      return documented_error(injected_error_keys[faults.injected_kind]);
    }
    std::size_t part = 0;
    std::size_t longest = 0;
    for (char byte : name) {
      part = byte == '/' ? 0 : part + 1;
      if (part > longest) longest = part;
    }
    if (name.size() > 260 || longest > 255) return documented_error("name_too_long");
    if (name.empty()) return documented_error("name_not_valid");
    return 0;
  }

  bool is_directory(const std::string& name) {
    const auto found = session.entries.find(name);
    return found != session.entries.end() && (found->second.attributes & directory_attribute) != 0;
  }

  bool parent_is_directory(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos || is_directory(name.substr(0, slash));
  }

  bool has_children(const std::string& name) {
    for (const auto& entry : session.entries) {
      if (starts(entry.first, (name + "/").c_str())) return true;
    }
    return false;
  }

  std::uint32_t make(const std::string& name) {
    if (const std::uint32_t error = refused(name)) return error;
    if (session.entries.count(name) != 0) return documented_error("name_exists");
    if (!parent_is_directory(name)) return documented_error("no_way_to_name");
    session.entries[name] = {0, directory_attribute};
    return 0;
  }

  std::uint32_t remove(const std::string& name) {
    if (const std::uint32_t error = refused(name)) return error;
    if (session.entries.count(name) == 0) {
      return parent_is_directory(name) ? documented_error("no_such_name")
                                       : documented_error("no_way_to_name");
    }
    if (!is_directory(name)) return documented_error("name_is_file");
    if (has_children(name)) return documented_error("directory_not_empty");
    session.entries.erase(name);
    return 0;
  }

  void directory_command(const char* prompt, bool makes, std::string& buffer) {
    insert(prompt);
    std::string word;
    if (!read_name(word)) return;
    const std::string name = word.substr(0, word.find('\0'));
    buffer = name;
    call((makes ? "CreateDirectoryA " : "RemoveDirectoryA ") + name);
    const std::uint32_t error = makes ? make(name) : remove(name);
    if (error == 0) {
      insert("success.\n");
    } else {
      end_line("Error code = " + std::to_string(error));
    }
  }

  void print_entry(const std::string& name, const world_entry& entry) {
    if ((entry.attributes & directory_attribute) != 0) {
      end_line("Directory :" + name);
    } else {
      end_line(name + "\t(" + std::to_string(entry.size) + ")");
    }
  }

  void list() {
    call("FindFirstFileA *.*");
    if (faults.search_fails) return;
    std::vector<std::pair<std::string, world_entry>> listed = {{".", {0, directory_attribute}},
                                                               {"..", {0, directory_attribute}}};
    for (const auto& entry : session.entries) {
      if (entry.first.find('/') == std::string::npos) listed.push_back(entry);
    }
    std::size_t given = 1;
    print_entry(listed[0].first, listed[0].second);
    for (;;) {
      call("FindNextFileA");
      if (faults.listing_breaks_after != 0 && given >= faults.listing_breaks_after) break;
      if (given == listed.size()) break;
      print_entry(listed[given].first, listed[given].second);
      ++given;
    }
    call("FindClose");
  }

  // When the two handles are one, main reports it and ends the process at
  // once, with the last error: 0, or the closed input's.
  bool handles_differ() {
    call("GetStdHandle input");
    call("GetStdHandle output");
    input_handle = faults.input_closed ? "invalid" : "0";
    output_handle = faults.one_handle ? input_handle : faults.output_closed ? "invalid" : "1";
    if (input_handle != output_handle) return true;
    const unsigned last_error = faults.input_closed ? invalid_handle_error : 0;
    end_line("In GetStdHandle");
    end_line("Error nunber: " + std::to_string(last_error));
    call("ExitProcess " + std::to_string(last_error));
    session.exited = true;
    session.status = last_error;
    return false;
  }

  void run() {
    if (!handles_differ()) return;
    for (;;) {
      std::string buffer;
      if (!read(input_handle, command_read_size, buffer) || buffer.empty()) break;
      buffer = buffer.substr(0, buffer.find('\0'));
      if (starts(buffer, "mkdir"))
        directory_command("Enter path/name of new directory: ", true, buffer);
      if (starts(buffer, "rddir"))
        directory_command("Enter name of directory of remove: ", false, buffer);
      if (starts(buffer, "dir")) list();
      if (starts(buffer, "exit") || input_eof) break;
    }
    session.status = write(output_handle, "Exit Tarnwick..") ? 1 : 0;
    flush();  // the end of the process
  }
};

}  // namespace

model_session predict_session(const model_world& world) {
  model shell(world);
  shell.run();
  return shell.session;
}
