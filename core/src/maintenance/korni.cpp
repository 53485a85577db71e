#include "rubrikon/maintenance/korni.h"

#include <algorithm>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/char_classes.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"

namespace rubrikon::maintenance {

namespace {

constexpr std::uint8_t kHardSign = 0xFA;

std::vector<std::string> load_table(const Database& db, std::string_view name, std::size_t chars) {
  const bases::FileLines file = bases::read_lines(db.path(name));
  std::vector<std::string> table;
  table.reserve(file.lines.size());
  for (const auto line : file.lines) table.push_back(cp1251::uc(line.substr(0, chars)));
  return table;
}

}  // namespace

std::vector<std::string> load_korni(const Database& db) { return load_table(db, bases::kRootBase, kRootChars); }

std::vector<std::string> load_suf(const Database& db) { return load_table(db, bases::kSuffixBase, kSuffixChars); }

KorniTables load_korni_tables(const Database& db) {
  KorniTables t;
  t.korni_list = load_korni(db);
  t.suf_list = load_suf(db);
  return t;
}

std::vector<std::string> in_korni(std::string_view word, const std::vector<std::string>& korni_list) {
  const std::string upper = cp1251::uc(word);
  std::vector<std::string> korni_found;
  for (const auto& root : korni_list)
    if (!root.empty() && upper.find(root) != std::string::npos) korni_found.push_back(root);
  std::stable_sort(korni_found.begin(), korni_found.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return korni_found;
}

Sostav analyse_word(std::string_view word, const KorniTables& tables) {
  Sostav s;
  const std::vector<std::string> found = in_korni(word, tables.korni_list);
  if (found.empty()) {
    s.rest = cp1251::uc(word);
  } else {
    s.root = found.front();
    const std::size_t at = cp1251::uc(word).find(s.root);
    s.prefix = std::string(word.substr(0, at));
    s.rest = cp1251::uc(word.substr(at + s.root.size()));
  }
  for (const auto& suffix : tables.suf_list) {
    if (suffix.empty()) continue;
    const std::size_t at = s.rest.find(suffix);
    if (at == std::string::npos) continue;
    s.suffixes.push_back(suffix.substr(0, kShownSuffixChars));
    s.rest.erase(at, suffix.size());
  }
  return s;
}

std::string format_sostav(const Sostav& s) {
  std::string m;
  for (const std::string* part : {&s.prefix, &s.spare1, &s.root}) {
    m += *part;
    m += '\r';
  }
  for (const auto& suffix : s.suffixes) {
    m += suffix;
    m += '\r';
  }
  for (const std::string* part : {&s.rest, &s.spare2}) {
    m += *part;
    m += '\r';
  }
  return m;
}

bool is_korni_word_char(std::uint8_t byte) {
  static const ByteSet word = digits() | vowels() | consonants() | ByteSet{kHardSign};
  return word.contains(byte);
}

void korni(const WorkingText& text, const PassContext& ctx, const KorniWordFn& on_word) {
  const KorniTables tables = load_korni_tables(ctx.db());
  const int length = text.length();
  if (length == 0) return;
  int pos = 1;
  std::string word;
  do {
    ctx.report(pos);
    while (pos <= length && !is_korni_word_char(text.at(pos))) ++pos;
    if (pos > length) break;
    word.clear();
    for (; pos <= length && is_korni_word_char(text.at(pos)); ++pos) word.push_back(static_cast<char>(text.at(pos)));
    on_word(word, analyse_word(word, tables));
    if (ctx.should_stop()) break;
  } while (pos < length);
  ctx.report(0);
}

}  // namespace rubrikon::maintenance
