#include "rubrikon/maintenance/base_cache.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "maintenance/base_rewrite.h"
#include "maintenance/text_index.h"
#include "rubrikon/bases/base_file.h"

namespace rubrikon::maintenance {

// The lines are views into a pool that never moves them, so moving a line
// (the sorter's compaction) copies a view, and the index's keys stay valid
// whatever happens to the line slots.
struct BaseCache::Lines {
  TextPool pool;
  std::vector<std::string_view> lines;
  TextIndex lowest;  // line -> lowest index holding it
  mutable std::string probe;

  void index_line(std::size_t i) {
    if (std::size_t* at = lowest.find(lines[i])) {
      if (i < *at) *at = i;
    } else {
      lowest.insert(lines[i], i);
    }
  }
};

BaseCache::BaseCache() : lines_(std::make_unique<Lines>()) {}
BaseCache::~BaseCache() = default;
BaseCache::BaseCache(BaseCache&&) noexcept = default;
BaseCache& BaseCache::operator=(BaseCache&&) noexcept = default;

void BaseCache::cache_load_base(const std::string& path) {
  const bases::FileLines file = bases::read_lines(path);
  BaseCache loaded;
  loaded.lines_->lines.reserve(file.lines.size());
  loaded.lines_->lowest.reserve(file.lines.size());
  for (const auto line : file.lines) loaded.add_line(line);
  *this = std::move(loaded);
}

bool BaseCache::cache_in_base(std::string_view line, std::size_t n) const {
  n = std::min(n, lines_->lines.size());
  if (n == 0) return false;
  std::string& key = lines_->probe;
  key.assign(line);
  const std::uint8_t* upper = upper_table();
  for (char& c : key) c = static_cast<char>(upper[static_cast<std::uint8_t>(c)]);
  const std::size_t* at = lines_->lowest.find(key);
  return at && *at < n;
}

void BaseCache::cache_write(const std::string& path) const {
  std::size_t size = 0;
  for (const auto l : lines_->lines) size += l.size() + 2;
  std::string data;
  data.resize(size);
  const std::uint8_t* lower = lower_table();
  char* out = data.data();
  for (const auto l : lines_->lines) {
    for (const char c : l) *out++ = static_cast<char>(lower[static_cast<std::uint8_t>(c)]);
    *out++ = '\r';
    *out++ = '\n';
  }
  replace_base(path, data);
}

std::size_t BaseCache::cache_count() const { return lines_->lines.size(); }

std::string_view BaseCache::line(std::size_t i) const { return lines_->lines.at(i); }

void BaseCache::add_line(std::string_view line) {
  lines_->lines.push_back(lines_->pool.store(line, upper_table()));
  lines_->index_line(lines_->lines.size() - 1);
}

void BaseCache::copy_line(std::size_t from, std::size_t to) {
  auto& lines = lines_->lines;
  const std::string_view moved = lines.at(from);
  const std::string_view old = lines.at(to);
  if (old == moved) return;
  // The line being overwritten may have had its lowest index here. Compaction
  // (the sorter) only ever overwrites lines that also stand lower down, so the
  // scan for its next occurrence runs only for other callers.
  if (std::size_t* at = lines_->lowest.find(old); *at == to) {
    std::size_t next = to + 1;
    while (next < lines.size() && lines[next] != old) ++next;
    if (next < lines.size())
      *at = next;
    else
      lines_->lowest.erase(old);
  }
  lines[to] = moved;
  lines_->index_line(to);
}

void BaseCache::truncate(std::size_t n) {
  auto& lines = lines_->lines;
  if (n >= lines.size()) return;
  // A line whose lowest index is past n stands nowhere below n.
  for (std::size_t i = n; i < lines.size(); ++i)
    if (const std::size_t* at = lines_->lowest.find(lines[i]); at && *at >= n) lines_->lowest.erase(lines[i]);
  lines.resize(n);
}

}  // namespace rubrikon::maintenance
