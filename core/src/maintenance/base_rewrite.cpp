#include "maintenance/base_rewrite.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "rubrikon/error.h"
#include "rubrikon/file_io.h"

namespace rubrikon::maintenance {

namespace {

// The file a rename must replace: renaming over a symbolic link would turn
// the link into a plain file and leave its target stale.
std::string rename_target(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

}  // namespace

void replace_base(const std::string& path, std::string_view data) {
  const std::string target = rename_target(path);
  try {
    write_file_atomically(target, data);
  } catch (const Error& e) {
    if (target == path) throw;
    throw Error(e.message(), path, e.line(), e.detail());
  }
}

std::string with_lines_appended(std::string_view data, const std::vector<std::string_view>& lines) {
  if (lines.empty()) return std::string(data);
  if (const auto eof = data.find('\x1A'); eof != std::string_view::npos) data = data.substr(0, eof);
  const std::size_t end = data.size();
  const bool needs_line_end = end > 0 && data[end - 1] != '\r' &&
                              !(end >= 2 && data[end - 2] == '\r' && data[end - 1] == '\n');
  std::size_t size = end + (needs_line_end ? 2 : 0);
  for (const auto line : lines) size += line.size() + 2;
  std::string out;
  out.reserve(size);
  out.append(data);
  if (needs_line_end) out.append("\r\n");
  for (const auto line : lines) {
    out.append(line);
    out.append("\r\n");
  }
  return out;
}

}  // namespace rubrikon::maintenance
