/*
 * Reads the optional file of shares per word and answers look-ups by word and usage. Words are
 * lower-cased both when stored and when looked up, so case makes no difference. An empty answer
 * means an unlisted word or a "-" for that usage, which is not the same as a share of 0.
 */
#include "rubrikon/bases/title_shares.h"

#include <filesystem>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/error.h"

namespace rubrikon::bases {

namespace {

// Both ends are allowed: 0 and 100 pass, 101 throws.
std::optional<int> share_field(std::string_view text, const std::string& path, int line) {
  if (text == "-") return std::nullopt;
  const int n = to_int(text, path, line);
  if (n < 0 || n > 100) throw Error("'" + std::string(text) + "' is not a share from 0 to 100", path, line);
  return n;
}

}  // namespace

std::optional<int> TitleShares::share(std::string_view word, TitleUsage usage) const {
  const auto it = words_.find(cp1251::lc(word));
  if (it == words_.end()) return std::nullopt;
  return usage == TitleUsage::Bible ? it->second.bible : it->second.service;
}

TitleShares read_title_shares(const Database& db) {
  TitleShares out;
  const std::string path = db.path(kTitleShares);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return out;
  const FileLines file = read_lines(path);
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    const int n = static_cast<int>(i + 1);
    const auto word = split_field(file.lines[i]);
    const auto service = split_field(word.rest);
    // The last field is the whole rest of the line, so a space in it betrays a fourth field.
    if (word.head.empty() || service.head.empty() || service.rest.find(' ') != std::string_view::npos)
      throw Error("expected WORD SERVICE BIBLE", path, n);
    TitleShare s;
    s.service = share_field(service.head, path, n);
    s.bible = share_field(service.rest, path, n);
    // A later line for the same word replaces the earlier one.
    out.words_[cp1251::lc(word.head)] = s;
  }
  return out;
}

}  // namespace rubrikon::bases
