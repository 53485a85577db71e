#include "rubrikon/bases/title_list.h"

#include <sys/stat.h>

#include "bases/skipped_lines.h"
#include "rubrikon/bases/base_check.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/database.h"

namespace rubrikon::bases {

namespace {

void load_title_base(const Database& db, std::string_view name, std::vector<TitleEntry>& out) {
  const std::string path = db.path(name);
  struct stat before {}, after {};
  const bool stamped = ::stat(path.c_str(), &before) == 0;
  const FileLines file = read_lines(path);
  out.reserve(out.size() + file.lines.size());
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    if (!wrong_line(name, file.lines[i]).empty()) {  // see rubrikon/bases/base_check.h
      ++wrong;
      continue;
    }
    const auto word = split_field(file.lines[i]);
    const auto replacement = split_field(word.rest);
    const auto face_pos = split_field(replacement.rest);
    TitleEntry e;
    e.word = std::string(word.head);
    e.replacement = std::string(replacement.head);
    e.face_pos = to_int(face_pos.head, path, static_cast<int>(i + 1));
    e.face = std::string(face_pos.rest);
    out.push_back(std::move(e));
  }
  // Counted from the file as it stood throughout the read.
  if (stamped && ::stat(path.c_str(), &after) == 0 && after.st_ino == before.st_ino &&
      after.st_size == before.st_size && after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
      after.st_mtim.tv_nsec == before.st_mtim.tv_nsec && after.st_ctim.tv_sec == before.st_ctim.tv_sec &&
      after.st_ctim.tv_nsec == before.st_ctim.tv_nsec && static_cast<std::size_t>(after.st_size) == file.data.size())
    bases_detail::note_skipped(db, name, after, wrong);
}

}  // namespace

void slova_init(const Database& db, TitleList& title_list, TitleUsage usage) {
  title_list.entries.clear();
  title_list.main_count = 0;

  read_lines(db.path(kZeloBase));  // only to fail early; nothing is kept

  const bool bible = usage == TitleUsage::Bible;
  const std::string_view first = bible ? kBibleTitleBase : kTitleBase;
  const std::string_view second = bible ? kBibleTitleBase2 : kTitleBase2;
  std::vector<TitleEntry> entries;
  load_title_base(db, first, entries);
  const std::size_t main_count = entries.size();
  title_list.main_count = main_count;
  load_title_base(db, second, entries);
  title_list.entries = std::move(entries);
}

}  // namespace rubrikon::bases
