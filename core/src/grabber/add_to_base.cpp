#include "rubrikon/grabber/add_to_base.h"

#include "rubrikon/bases/base_file.h"

namespace rubrikon::grabber {

namespace {
// Shorter lines cannot hold a word, a blank and a position, and the window's
// lists leave stray short lines (an emptied record, a trailing blank line).
constexpr std::size_t kShortestRecord = 4;
}  // namespace

int addtobase(const std::vector<std::string>& lines, const std::string& path) {
  bases::LineWriter out(path, bases::WriteMode::Append);
  int written = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].size() < kShortestRecord) continue;
    out.write_line(lines[i]);
    ++written;
  }
  out.close();
  return written;
}

}  // namespace rubrikon::grabber
