#include "rubrikon/maintenance/link_bases.h"

#include <sys/stat.h>

#include <vector>

#include "maintenance/base_rewrite.h"
#include "maintenance/command_status.h"
#include "maintenance/text_index.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/write_lock.h"
#include "rubrikon/database.h"
#include "rubrikon/maintenance/base_cache.h"

namespace rubrikon::maintenance {

namespace {

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The lines of the base being linked into, exactly as read, and the lines
// added to it so far: asking whether the base holds a line is one probe
// instead of a read of the base.
class LinkedBase {
 public:
  LinkedBase(const std::string& path, std::size_t source_lines) : path_(path), file_(bases::read_lines(path)) {
    present_.reserve(file_.lines.size() + source_lines);
    for (const auto line : file_.lines) present_.insert(line, 0);
  }

  bool link_in_base(std::string_view line) const { return present_.find(line) != nullptr; }
  // `line` must outlive this object.
  void add(std::string_view line) {
    present_.insert(line, 0);
    added_.push_back(line);
  }
  std::size_t added() const { return added_.size(); }
  void write() const { replace_base_appending(path_, file_.data, added_); }

 private:
  std::string path_;
  bases::FileLines file_;
  TextIndex present_;
  std::vector<std::string_view> added_;
};

std::size_t link_plain(const std::string& source_path, const std::string& target_path) {
  const bases::FileLines source = bases::read_lines(source_path);
  // The base is first read by the first look-up: a source without lines
  // never touches it.
  if (source.lines.empty()) return 0;
  LinkedBase base(target_path, source.lines.size());
  for (const auto line : source.lines)
    if (!base.link_in_base(line)) base.add(line);
  // Appending nothing leaves the base as it was, byte for byte.
  if (base.added() > 0) base.write();
  return base.added();
}

// The linker with the cache: lines are compared ignoring letter case. The
// cache only answers the comparison; the base keeps its lines as written and
// gains the new ones as the source spells them, so a face name or a capital
// survives the link, and a link that adds nothing writes nothing.
std::size_t link_cached(const std::string& source_path, const std::string& target_path) {
  BaseCache base_cache;
  base_cache.cache_load_base(target_path);
  const bases::FileLines target = bases::read_lines(target_path);
  const bases::FileLines source = bases::read_lines(source_path);
  std::vector<std::string_view> added;
  for (const auto line : source.lines) {
    if (base_cache.cache_in_base(line, base_cache.cache_count())) continue;
    base_cache.add_line(line);
    added.push_back(line);
  }
  if (!added.empty()) replace_base_appending(target_path, target.data, added);
  return added.size();
}

}  // namespace

std::string link_dir_of(const std::string& chosen_file) {
  const auto slash = chosen_file.rfind('/');
  if (slash == std::string::npos) return "./";
  return chosen_file.substr(0, slash + 1);
}

std::size_t link_base(const std::string& link_dir, const Database& db, std::string_view name, Variant variant) {
  const std::string source = bases::base_path(link_dir, name);
  const std::string target = db.path(name);
  return variant == Variant::Cached ? link_cached(source, target) : link_plain(source, target);
}

std::string link_report_line(std::string_view name, std::size_t added) {
  std::string line(name);
  line += "  linked ";
  line += std::to_string(added);
  line += " records\r";
  return line;
}

std::string link_bases(const std::string& link_dir, const Database& db, const Settings& settings,
                       const StatusFn& status) {
  return run_with_status(status, kLinkingStatus, [&] {
    const bases::WriteLock lock(db, "link");
    std::string report(kLinkReportTitle);
    report += '\r';
    const std::size_t start = report.size();
    for (const auto name : kLinkOrder) {
      if (!file_exists(bases::base_path(link_dir, name))) continue;
      // Read afresh for every base: the setting may change while the command runs.
      const Variant variant = settings.internal_cache.load() ? Variant::Cached : Variant::Plain;
      report += link_report_line(name, link_base(link_dir, db, name, variant));
    }
    // The context, guess and error bases: a missing one reads as empty, so
    // it is made before the lines it lacks are added (the error base's
    // counts of a word and form in both add up when read).
    for (const std::string_view name :
         {std::string_view("ctxbasen.txt"), std::string_view("guessbasen.txt"), std::string_view("errbasen.txt")}) {
      const std::string from = bases::base_path(link_dir, name);
      const std::string to = db.path(name);
      if (!file_exists(from)) continue;
      if (!file_exists(to)) bases::rewrite_lines(to, {});
      const Variant variant = settings.internal_cache.load() ? Variant::Cached : Variant::Plain;
      report += link_report_line(name, link_base(link_dir, db, name, variant));
    }
    // The Bible's title bases likewise: a database made before they were
    // shipped gets them from the one linked.
    for (const std::string_view name : kLinkedWhenPresent) {
      if (!file_exists(bases::base_path(link_dir, name))) continue;
      if (!file_exists(db.path(name))) bases::rewrite_lines(db.path(name), {});
      const Variant variant = settings.internal_cache.load() ? Variant::Cached : Variant::Plain;
      report += link_report_line(name, link_base(link_dir, db, name, variant));
    }
    if (report.size() == start) report += kNothingLinked;
    return report;
  });
}

}  // namespace rubrikon::maintenance
