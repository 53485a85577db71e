#include "learning/existing_bases.h"

#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/file_io.h"

namespace rubrikon::learning_detail {

void KeyedBase::read(const std::string& path) {
  path_ = path;
  data_ = read_regular_file(path);
  first_.clear();
  const auto lines = bases::split_lines(data_, path);
  // Reserved whole before the first key goes in, so that no view moves.
  std::size_t total = 0;
  for (const auto line : lines) total += bases::split_field(line).head.size();
  keys_.clear();
  keys_.reserve(total);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto [head, rest] = bases::split_field(lines[i]);
    if (head.empty()) continue;  // an empty key matches nothing
    const std::size_t at = keys_.size();
    for (const char c : head) keys_.push_back(static_cast<char>(cp1251::upper(static_cast<std::uint8_t>(c))));
    first_.try_emplace(std::string_view(keys_).substr(at, head.size()), Line{rest, static_cast<int>(i + 1)});
  }
}

const KeyedBase::Line* KeyedBase::first(std::string_view upper_key) const {
  const auto it = first_.find(upper_key);
  return it == first_.end() ? nullptr : &it->second;
}

void read_existing(const Database& db, ExistingBases& out) {
  out.accent.read(db.path(bases::kAccentBase));
  out.iat.read(db.path(bases::kIatBase));
  constexpr std::string_view kNames[kLetterBases] = {bases::kFitaBase, bases::kIgicsaBase, bases::kOmegaBase,
                                                     bases::kZeloBase};
  for (int b = 0; b < kLetterBases; ++b) {
    out.letter_paths[b] = db.path(kNames[b]);
    out.letters[b] = read_regular_file(out.letter_paths[b]);
  }
  bases::slova_init(db, out.titles);
  out.exception_words.clear();
  for (std::size_t i = out.titles.main_count; i < out.titles.entries.size(); ++i)
    out.exception_words.insert(cp1251::uc(out.titles.entries[i].word));
}

}  // namespace rubrikon::learning_detail
