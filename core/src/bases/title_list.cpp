#include "rubrikon/bases/title_list.h"

#include "rubrikon/bases/base_check.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/database.h"

namespace rubrikon::bases {

namespace {

void load_title_base(const std::string& path, std::string_view name, std::vector<TitleEntry>& out) {
  const FileLines file = read_lines(path);
  out.reserve(out.size() + file.lines.size());
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    if (!wrong_line(name, file.lines[i]).empty()) continue;  // see rubrikon/bases/base_check.h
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
  load_title_base(db.path(first), first, entries);
  const std::size_t main_count = entries.size();
  title_list.main_count = main_count;
  load_title_base(db.path(second), second, entries);
  title_list.entries = std::move(entries);
}

}  // namespace rubrikon::bases
