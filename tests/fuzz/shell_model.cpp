// The shell told as a sequence of reads and writes, with nothing of the
// shell's own code: the command loop's raw reads of up to 1000 bytes, the
// input stream's reads of up to 512, the output stream's 512 pending bytes
// and its flush points, and the farewell text written past them.
#include "shell_model.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr int end_of_input = -1;

struct model {
  const model_world& world;
  std::map<std::string, long long> entries;
  std::size_t chunk = 0;
  std::size_t offset = 0;
  std::size_t answer = 0;

  // The input stream: what it has read and not yet taken, and its flags.
  std::string unread;
  std::size_t unread_at = 0;
  bool input_ended = false;
  bool input_failed = false;

  // The output stream's pending text.
  std::string pending;
  model_session session;

  explicit model(const model_world& w) : world(w), entries(w.entries) {}

  // One read of standard input: at most limit bytes of the current chunk.
  std::string read_input(std::size_t limit) {
    while (chunk < world.chunks.size() && offset >= world.chunks[chunk].size()) {
      ++chunk;
      offset = 0;
    }
    if (chunk == world.chunks.size()) return "";
    std::string taken = world.chunks[chunk].substr(offset, limit);
    offset += taken.size();
    return taken;
  }

  int peek() {
    if (unread_at == unread.size()) {
      unread = read_input(512);
      unread_at = 0;
      if (unread.empty()) return end_of_input;
    }
    return static_cast<unsigned char>(unread[unread_at]);
  }

  void take() { ++unread_at; }

  void insert(const std::string& text) {
    if (world.writes_fail) return;
    for (char byte : text) {
      if (pending.size() == 512) flush();
      pending += byte;
    }
  }

  void flush() {
    if (world.writes_fail) return;
    session.output += pending;
    pending.clear();
  }

  void end_line(const std::string& text) {
    insert(text + "\n");
    flush();
  }

  // A word of at most 1000 bytes; false when the input ended first.
  bool read_word(std::string& word) {
    if (input_ended || input_failed) {
      input_failed = true;
      return false;
    }
    flush();
    int byte = peek();
    while (is_white(byte)) {
      take();
      byte = peek();
    }
    if (byte == end_of_input) {
      input_ended = input_failed = true;
      return false;
    }
    word.clear();
    for (;;) {
      byte = peek();
      if (byte == end_of_input) {
        input_ended = true;
        break;
      }
      if (is_white(byte) || word.size() == 1000) break;
      word += static_cast<char>(byte);
      take();
    }
    // What is left of a word too long is dropped, up to its white space.
    while (!input_ended) {
      byte = peek();
      if (byte == end_of_input) {
        input_ended = true;
      } else if (is_white(byte)) {
        break;
      } else {
        take();
      }
    }
    return true;
  }

  static bool is_white(int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

  void directory_command(const char* prompt, bool makes, std::string& buffer) {
    insert(prompt);
    std::string word;
    if (!read_word(word)) return;
    const std::string name = word.substr(0, word.find('\0'));
    session.names.push_back(name);
    // More calls than the platform answered: the shell made fewer, which
    // the names show.
    if (answer == world.answers.size()) return;
    const std::uint32_t error = world.answers[answer++];
    if (error == 0) {
      insert("success.\n");
      if (makes) {
        entries[name] = -1;
      } else {
        entries.erase(name);
      }
    } else {
      end_line("Error code = " + std::to_string(error));
    }
    buffer = name;
  }

  void list() {
    end_line("Directory :.");
    end_line("Directory :..");
    if (world.search_breaks_off) return;
    for (const auto& entry : entries) {
      if (entry.first.find('/') != std::string::npos) continue;
      if (entry.second < 0) {
        end_line("Directory :" + entry.first);
      } else {
        end_line(entry.first + "\t(" + std::to_string(entry.second) + ")");
      }
    }
  }

  static bool starts(const std::string& text, const char* word) {
    return text.compare(0, std::strlen(word), word) == 0;
  }

  void run() {
    for (;;) {
      const std::string chunk_read = read_input(1000);
      if (chunk_read.empty()) break;
      std::string buffer = chunk_read.substr(0, chunk_read.find('\0'));
      if (starts(buffer, "mkdir"))
        directory_command("Enter path/name of new directory: ", true, buffer);
      if (starts(buffer, "rddir"))
        directory_command("Enter name of directory of remove: ", false, buffer);
      if (starts(buffer, "dir")) list();
      if (starts(buffer, "exit") || input_ended) break;
    }
    if (!world.writes_fail) {
      session.output += "Exit Tarnwick..";
      session.farewell_written = true;
    }
    flush();  // the end of the process
  }
};

}  // namespace

model_session predict_session(const model_world& world) {
  model shell(world);
  shell.run();
  return shell.session;
}
