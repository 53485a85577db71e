#include "rubrikon/maintenance/sort_bases.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "maintenance/base_rewrite.h"
#include "maintenance/command_status.h"
#include "maintenance/text_index.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/write_lock.h"
#include "rubrikon/context/context_base.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/error.h"
#include "rubrikon/file_io.h"
#include "rubrikon/maintenance/base_cache.h"
#include "rubrikon/signal_cleanup.h"

namespace rubrikon::maintenance {

namespace {

// NAME.new while the plain sort fills it. The file grows as lines are kept,
// and the comparison keys of what it holds are kept beside it, so that asking
// whether .new already holds a line is one probe instead of a read of the
// file.
class NewCopy {
 public:
  NewCopy(std::string path, CompareCase compare)
      : writer_(std::move(path), bases::WriteMode::Rewrite),
        case_map_(compare == CompareCase::Exact ? nullptr : upper_table()) {}

  void reserve(std::size_t lines) { keys_.reserve(lines); }
  bool opt_in_base(std::string_view line) const {
    if (!case_map_) return keys_.find(line) != nullptr;
    probe_.assign(line);
    for (char& c : probe_) c = static_cast<char>(case_map_[static_cast<std::uint8_t>(c)]);
    return keys_.find(probe_) != nullptr;
  }
  void add(std::string_view line) {
    writer_.write_line(line);
    keys_.insert(pool_.store(line, case_map_), 0);
  }
  void close() { writer_.close(); }

 private:
  bases::LineWriter writer_;
  const std::uint8_t* case_map_;  // null: compare byte for byte
  TextPool pool_;
  TextIndex keys_;
  mutable std::string probe_;
};

// Removes the sort's copies however the sort ends: on a full disk they would
// hold the last free space.
// A signal that ends the program removes them too (signal_cleanup.h).
class Copies {
 public:
  Copies(std::string bak, std::string fresh)
      : bak_(std::move(bak)), fresh_(std::move(fresh)), bak_on_signal_(bak_), fresh_on_signal_(fresh_) {}
  ~Copies() {
    ::unlink(fresh_.c_str());  // failed deletions are not reported
    ::unlink(bak_.c_str());
  }
  Copies(const Copies&) = delete;
  Copies& operator=(const Copies&) = delete;

 private:
  std::string bak_, fresh_;
  RemovedOnSignal bak_on_signal_, fresh_on_signal_;
};

std::size_t sort_plain(const std::string& path, CompareCase compare) {
  const std::string txt = path + ".txt", bak = path + ".bak", fresh = path + ".new";
  const Copies copies(bak, fresh);
  Filecopy(txt, bak);
  const bases::FileLines old = [&] {
    try {
      return bases::read_lines(bak);
    } catch (const Error& e) {
      throw Error(e.message(), txt, e.line(), e.detail());  // the copy's name means nothing to the user
    }
  }();
  NewCopy copy(fresh, compare);
  copy.reserve(old.lines.size());
  // The first line stays without comparison; from an empty file it is empty.
  copy.add(old.lines.empty() ? std::string_view{} : old.lines.front());
  std::size_t examined = 0, kept = 0;
  for (std::size_t i = 1; i < old.lines.size(); ++i) {
    ++examined;
    if (copy.opt_in_base(old.lines[i])) continue;
    copy.add(old.lines[i]);
    ++kept;
  }
  copy.close();
  Filecopy(fresh, txt);
  return examined - kept;
}

// The sorter: compacts the cache in place, keeping each line that is not
// among the lines kept before it. The cache only answers the comparison: the
// lines kept are written back as the base spells them, never re-cased, so a
// face name or a capital in a base survives every sort.
std::size_t sort_cached(const std::string& path) {
  const std::string txt = path + ".txt";
  BaseCache base_cache;
  base_cache.cache_load_base(txt);
  const bases::FileLines original = bases::read_lines(txt);
  std::size_t n = base_cache.cache_count();
  std::vector<std::string_view> as_written(original.lines.begin(), original.lines.end());
  if (n == 0) {
    base_cache.add_line({});
    n = 1;
  }
  as_written.resize(n);  // an empty base comes back as one empty line
  std::string data;
  const auto keep = [&](std::size_t i) {
    data.append(as_written[i]);
    data.append("\r\n");
  };
  keep(0);
  std::size_t kept = 1;
  for (std::size_t i = 1; i < n; ++i) {
    if (base_cache.cache_in_base(base_cache.line(i), kept)) continue;
    base_cache.copy_line(i, kept);
    keep(i);
    ++kept;
  }
  replace_base(txt, data);
  return (n - 1) - (kept - 1);
}

// A context record's identity: its fields but the count, case ignored, as
// the context base reads them. An empty line is a record of its own.
void record_key(std::string_view line, std::string& key) {
  key.clear();
  std::size_t field = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ' ') ++field;
    if (field != 2) key.push_back(static_cast<char>(cp1251::lower(static_cast<std::uint8_t>(line[i]))));
  }
}

// The count field of a record the base has read without fault.
std::pair<std::size_t, std::size_t> count_field(std::string_view line) {
  const std::size_t from = line.find(' ', line.find(' ') + 1) + 1;
  const std::size_t to = line.find(' ', from);
  return {from, (to == std::string_view::npos ? line.size() : to) - from};
}

ContextMerge merge_context_base(const std::string& path) {
  // A bad line fails here, with the file and its line, before anything is written.
  (void)context::read_context_base(path);
  const bases::FileLines old = bases::read_lines(path);
  // The first line of each record, and the count the record comes to.
  struct Kept {
    std::string_view line;
    std::int64_t count = 0;
    bool merged = false;
  };
  std::vector<Kept> kept;
  kept.reserve(old.lines.size());
  std::unordered_map<std::string, std::size_t> first;
  first.reserve(old.lines.size());
  ContextMerge m;
  std::string key;
  for (const std::string_view line : old.lines) {
    record_key(line, key);
    std::int64_t count = 0;
    if (!line.empty()) {
      const auto [at, len] = count_field(line);
      count = bases::to_int(line.substr(at, len), path, 0);
    }
    const auto [it, fresh] = first.try_emplace(key, kept.size());
    if (fresh) {
      kept.push_back({line, count, false});
      continue;
    }
    Kept& k = kept[it->second];
    k.count = std::min<std::int64_t>(k.count + count, std::numeric_limits<std::int32_t>::max());
    // A blank line has no count: one dropped adds to no record.
    if (!k.merged && !line.empty()) ++m.grown;
    k.merged = true;
    ++m.deleted;
  }
  if (m.deleted == 0) return m;  // the base stays byte for byte as it is
  std::string data;
  data.reserve(old.data.size());
  for (const Kept& k : kept) {
    if (k.merged && !k.line.empty()) {
      const auto [at, len] = count_field(k.line);
      data.append(k.line.substr(0, at)).append(std::to_string(k.count)).append(k.line.substr(at + len));
    } else {
      data.append(k.line);
    }
    data.append("\r\n");
  }
  replace_base(path, data);
  return m;
}

template <std::size_t N>
std::string sort_list(const Database& db, const std::array<std::string_view, N>& names, const Settings& settings,
                      const StatusFn& status, bool with_context = false) {
  return run_with_status(status, kSortingStatus, [&] {
    const bases::WriteLock lock(db, "sort");
    std::string report(kSortReportTitle);
    report += '\r';
    for (const auto name : names) {
      const std::string path = db.path(name);
      // Read afresh for every base: the setting may change while the command runs.
      const Variant variant = settings.internal_cache.load() ? Variant::Cached : Variant::Plain;
      report += sort_report_line(path, opt_base(path, CompareCase::IgnoreCase, variant));
    }
    // The context base, when the directory has one: its records merged, each
    // record once with the sum of its counts.
    const std::string context = db.path("ctxbasen");
    std::error_code ec;
    if (with_context && std::filesystem::exists(context + ".txt", ec))
      report += context_report_line(context, merge_context_base(context + ".txt"));
    // The guess and error bases, when there are, lose their duplicate lines
    // as the others do.
    for (const char* name : {"guessbasen", "errbasen"}) {
      const std::string base = db.path(name);
      if (!with_context || !std::filesystem::exists(base + ".txt", ec)) continue;
      const Variant variant = settings.internal_cache.load() ? Variant::Cached : Variant::Plain;
      report += sort_report_line(base, opt_base(base, CompareCase::IgnoreCase, variant));
    }
    return report;
  });
}

}  // namespace

void Filecopy(const std::string& source, const std::string& target) {
  std::string data;
  try {
    data = read_regular_file(source);
  } catch (const Error& e) {
    throw Error("Cannot open file " + source, source, 0, e.message());
  }
  try {
    replace_base(target, data);
  } catch (const Error& e) {
    throw Error("Cannot create file " + target, target, 0, e.message());
  }
}

std::size_t opt_base(const std::string& path, CompareCase compare, Variant variant) {
  // The cached variant compares without regard to case in any event: the
  // cache holds only upper-cased lines.
  return variant == Variant::Cached ? sort_cached(path) : sort_plain(path, compare);
}

std::string sort_report_line(const std::string& path, std::size_t deleted) {
  return path + ".txt " + std::to_string(deleted) + " records deleted\r";
}

std::string context_report_line(const std::string& path, const ContextMerge& merge) {
  if (merge.deleted == 0) return sort_report_line(path, 0);
  return path + ".txt " + std::to_string(merge.deleted) + kMergedRecords + std::to_string(merge.grown) +
         kMergedRecordsEnd;
}

std::string sort_bases(const Database& db, const Settings& settings, const StatusFn& status) {
  return sort_list(db, kSortOrder, settings, status, true);
}

std::string sort_grabbed_bases(const Database& db, const Settings& settings, const StatusFn& status) {
  return sort_list(db, kGrabberSortOrder, settings, status);
}

}  // namespace rubrikon::maintenance
