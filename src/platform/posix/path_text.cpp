// Windows resolves "." and ".." in a path's text (m/../z is z even when m
// does not exist), where POSIX walks each part on the disk. The stand-in
// resolves them the Windows way before it calls mkdir or rmdir, so that
// both builds give the same answer for the same name.
#include "path_text.h"

#include <cstring>
#include <string_view>

namespace {

// Where the last part of path starts: after its last separator, but never
// before the root of an absolute path.
std::size_t last_part_start(const std::string& path, std::size_t root) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos || slash < root ? root : slash + 1;
}

void climb(std::string& path, std::size_t root) {
  const std::size_t start = last_part_start(path, root);
  if (path.size() > root && std::string_view(path).substr(start) != "..") {
    // Drop the last part and the separator before it.
    path.erase(start > root ? start - 1 : root);
    return;
  }
  if (root > 0) return;  // the root's parent is the root
  if (!path.empty()) path += '/';
  path += "..";
}

void append_part(std::string& path, std::size_t root, const char* part, std::size_t length) {
  if (path.size() > root) path += '/';
  path.append(part, length);
}

}  // namespace

std::string resolve_dot_parts(const char* name) {
  if (*name == '\0') return "";
  const std::size_t root = *name == '/' ? 1 : 0;
  std::string path(name, root);
  for (const char* at = name; *at != '\0';) {
    while (*at == '/') ++at;
    const std::size_t length = std::strcspn(at, "/");
    if (length == 2 && at[0] == '.' && at[1] == '.') {
      climb(path, root);
    } else if (length > 0 && !(length == 1 && at[0] == '.')) {
      append_part(path, root, at, length);
    }
    at += length;
  }
  if (path.empty()) path = ".";
  return path;
}

bool ends_with_separator(const char* name) {
  const std::size_t length = std::strlen(name);
  return length > 0 && name[length - 1] == '/';
}
