#include "rubrikon/grabber/add_to_base.h"

#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/write_lock.h"

namespace rubrikon::grabber {

namespace {
// Shorter lines cannot hold a word, a blank and a position, and the window's
// lists leave stray short lines (an emptied record, a trailing blank line).
constexpr std::size_t kShortestRecord = 4;
}  // namespace

std::vector<std::string> records_to_add(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (lines[i].size() >= kShortestRecord) out.push_back(lines[i]);
  return out;
}

int addtobase(const std::vector<std::string>& lines, const std::string& path) {
  const bases::WriteLock lock(bases::directory_of(path), "add to base");
  const std::vector<std::string> records = records_to_add(lines);
  bases::append_lines(path, records);
  return static_cast<int>(records.size());
}

}  // namespace rubrikon::grabber
