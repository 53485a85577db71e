#include "rubrikon/bases/title_list.h"

#include <sys/stat.h>

#include "bases/skipped_lines.h"
#include "rubrikon/bases/base_check.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/error.h"
#include "rubrikon/superscript_letters.h"

#include <cmath>
#include <filesystem>

namespace rubrikon::bases {

namespace {

void load_title_base(const Database& db, std::string_view name, std::vector<TitleEntry>& out) {
  const std::string path = db.path(name);
  struct stat before {
  }, after{};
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
    const std::string_view face = face_pos.rest;
    const auto tab = face.find('\t');
    e.face = std::string(face.substr(0, tab));
    if (tab != std::string_view::npos && tab + 2 == face.size())
      e.superscript = superscript::of_byte(static_cast<std::uint8_t>(face[tab + 1]));
    out.push_back(std::move(e));
  }
  // Counted from the file as it stood throughout the read.
  if (stamped && ::stat(path.c_str(), &after) == 0 && after.st_ino == before.st_ino &&
      after.st_size == before.st_size && after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
      after.st_mtim.tv_nsec == before.st_mtim.tv_nsec && after.st_ctim.tv_sec == before.st_ctim.tv_sec &&
      after.st_ctim.tv_nsec == before.st_ctim.tv_nsec && static_cast<std::size_t>(after.st_size) == file.data.size())
    bases_detail::note_skipped(db, name, after, wrong);
}

int count_field(std::string_view text, const std::string& path, int line) {
  const int n = to_int(text, path, line);
  if (n < 0) throw Error("'" + std::string(text) + "' is not a count", path, line);
  return n;
}

void load_near(const std::string& path, TitleNear& near) {
  const FileLines file = read_lines(path);
  TitleNear::Word* current = nullptr;
  std::string current_word;
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    const int n = static_cast<int>(i + 1);
    const auto word = split_field(file.lines[i]);
    const auto titled = split_field(word.rest);
    const auto spelt = split_field(titled.rest);
    const auto kind = split_field(spelt.rest);
    if (word.head.empty() || titled.head.empty() || spelt.head.empty() || kind.head.empty())
      throw Error("expected WORD TITLED SPELT = FORM POS FACE, or after or before a neighbour", path, n);
    const TitleNear::Counts counts{count_field(titled.head, path, n), count_field(spelt.head, path, n)};
    const std::string key = cp1251::lc(word.head);
    if (kind.head == "=" || kind.head == "+") {
      const auto form = split_field(kind.rest);
      const auto pos = split_field(form.rest);
      if (form.head.empty() || pos.head.empty() || pos.rest.empty())
        throw Error(kind.head == "=" ? "expected WORD TITLED SPELT = FORM POS FACE"
                                     : "expected WORD SECOND OTHER + FORM POS FACE",
                    path, n);
      TitleNear::Word& w = (kind.head == "=" ? near.words : near.forms)[key];
      w.all = counts;
      const std::string_view face = pos.rest;
      const auto tab = face.find('\t');
      w.form = TitleEntry{key, std::string(form.head), to_int(pos.head, path, n), std::string(face.substr(0, tab))};
      if (tab != std::string_view::npos) {
        // The letter the titla carries: never dropped unread.
        const std::string_view letter = face.substr(tab + 1);
        if (letter.size() == 1) w.form.superscript = superscript::of_byte(static_cast<std::uint8_t>(letter[0]));
        if (!w.form.superscript)
          throw Error("'" + std::string(letter) +
                          "' after the tab names no superscript letter (one page letter that has a small form)",
                      path, n);
      }
      current = &w;
      current_word = key;
    } else if (kind.head == "after" || kind.head == "before") {
      if (!current || current_word != key || kind.rest.empty() || kind.rest.find(' ') != std::string_view::npos)
        throw Error("a neighbour line after no line of its word, or without one neighbour", path, n);
      (kind.head == "after" ? current->after : current->before)[cp1251::lc(kind.rest)] = counts;
    } else {
      throw Error("expected =, +, after or before, not '" + std::string(kind.head) + "'", path, n);
    }
  }
}

}  // namespace

double TitleNear::log_odds(const Word& w, std::string_view previous, std::string_view next) {
  const double total = w.all.titled + w.all.spelt;
  const double p = (w.all.titled + 0.5) / (total + 1);
  const double prior = std::log(p / (1 - p));
  double odds = prior;
  auto side = [&](const std::unordered_map<std::string, Counts>& records, std::string_view neighbour) {
    const auto it = records.find(std::string(neighbour));
    if (it == records.end()) return;
    const Counts& c = it->second;
    const double share = (c.titled + kSmoothing * p) / (c.titled + c.spelt + kSmoothing);
    odds += std::log(share / (1 - share)) - prior;
  };
  side(w.after, previous);
  side(w.before, next);
  return odds;
}

void slova_init(const Database& db, TitleList& title_list, TitleUsage usage) {
  title_list.entries.clear();
  title_list.main_count = 0;
  title_list.near = {};
  title_list.shares = {};
  title_list.usage = usage;

  read_lines(db.path(kZeloBase));  // only to fail early; nothing is kept

  const bool bible = usage == TitleUsage::Bible;
  const std::string_view first = bible ? kBibleTitleBase : kTitleBase;
  const std::string_view second = bible ? kBibleTitleBase2 : kTitleBase2;
  std::vector<TitleEntry> entries;
  load_title_base(db, first, entries);
  const std::size_t main_count = entries.size();
  title_list.main_count = main_count;
  load_title_base(db, second, entries);
  TitleNear near;
  const std::string near_path = db.path(bible ? kBibleTitleNear : kTitleNear);
  std::error_code ec;
  if (std::filesystem::exists(near_path, ec)) load_near(near_path, near);
  title_list.entries = std::move(entries);
  title_list.near = std::move(near);
  title_list.shares = read_title_shares(db);
}

}  // namespace rubrikon::bases
