#include "rubrikon/maintenance/base_cache.h"

#include <algorithm>

#include "maintenance/base_rewrite.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/cp1251.h"

namespace rubrikon::maintenance {

void BaseCache::cache_load_base(const std::string& path) {
  const bases::FileLines file = bases::read_lines(path);
  BaseCache loaded;
  loaded.lines_.reserve(file.lines.size());
  loaded.lowest_.reserve(file.lines.size());
  for (const auto line : file.lines) loaded.add_line(line);
  *this = std::move(loaded);
}

bool BaseCache::cache_in_base(std::string_view line, std::size_t n) const {
  n = std::min(n, lines_.size());
  if (n == 0) return false;
  const auto it = lowest_.find(cp1251::uc(line));
  return it != lowest_.end() && it->second < n;
}

void BaseCache::cache_write(const std::string& path) const {
  std::size_t size = 0;
  for (const auto& l : lines_) size += l.size() + 2;
  std::string data;
  data.reserve(size);
  for (const auto& l : lines_) {
    data.append(cp1251::lc(l));
    data.append("\r\n");
  }
  replace_base(path, data);
}

void BaseCache::index_line(std::size_t i) {
  const auto [it, inserted] = lowest_.try_emplace(lines_[i], i);
  if (!inserted && i < it->second) it->second = i;
}

void BaseCache::add_line(std::string_view line) {
  lines_.push_back(cp1251::uc(line));
  index_line(lines_.size() - 1);
}

void BaseCache::copy_line(std::size_t from, std::size_t to) {
  std::string& slot = lines_.at(to);
  if (slot == lines_.at(from)) return;
  // The line being overwritten may have had its lowest index here. Compaction
  // (the sorter) only ever overwrites lines that also stand lower down, so the
  // scan for its next occurrence runs only for other callers.
  if (const auto old = lowest_.find(slot); old->second == to) {
    std::size_t next = to + 1;
    while (next < lines_.size() && lines_[next] != slot) ++next;
    if (next < lines_.size())
      old->second = next;
    else
      lowest_.erase(old);
  }
  slot = lines_[from];
  index_line(to);
}

void BaseCache::truncate(std::size_t n) {
  if (n >= lines_.size()) return;
  // A line whose lowest index is past n stands nowhere below n.
  for (std::size_t i = n; i < lines_.size(); ++i) {
    const auto it = lowest_.find(lines_[i]);
    if (it != lowest_.end() && it->second >= n) lowest_.erase(it);
  }
  lines_.resize(n);
}

}  // namespace rubrikon::maintenance
