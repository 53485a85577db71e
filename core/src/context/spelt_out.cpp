/*
 * Turns a word set with title letters back into its full spelling, for use as a lookup key. The
 * constructor reads the title list backwards, from replacement to word, into one map for matches
 * inside a word and one for whole words. key() undoes titles with these maps; neighbour_key() then
 * runs the result forward through copy_ and keeps it if it comes back the same. An empty string
 * means there is no key.
 */
#include "rubrikon/context/spelt_out.h"

#include <algorithm>

#include "rubrikon/char_classes.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/modern_letters.h"
#include "rubrikon/passes/titles.h"

namespace rubrikon::context {

namespace {

// The letters as the title lines key them, one byte for one, lower case.
std::string compared(std::string_view lower) {
  std::string out(lower);
  as_title_keys(out);
  return out;
}

bool titled_face(const std::string& face) { return cp1251::uc(face).find("TITLE") != std::string::npos; }

}  // namespace

SpeltOut::~SpeltOut() = default;

SpeltOut::SpeltOut(const bases::TitleList& list) : copy_(std::make_unique<TitleCopy>(list)) {
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    const bases::TitleEntry& e = list.entries[i];
    if (e.word.empty() || e.replacement.empty() || !titled_face(e.face)) continue;
    // face_pos counts from 1, face_at from 0. This check keeps face_at inside the replacement, so
    // key() can index titled with it directly.
    if (e.face_pos < 1 || e.face_pos > static_cast<int>(e.replacement.size())) continue;
    auto& map = i < list.main_count ? inside_ : whole_;
    // The first line of the list keeps a replacement two lines share.
    const bool added =
        map.try_emplace(compared(cp1251::lc(e.replacement)), Line{cp1251::lc(e.word), e.face_pos - 1}).second;
    if (added && i < list.main_count) longest_ = std::max(longest_, e.replacement.size());
  }
}

std::string SpeltOut::key(std::string_view lower_in, const std::vector<bool>& titled_in) const {
  std::string lower(lower_in);
  std::vector<bool> titled = titled_in;
  titled.resize(lower.size(), false);
  // A round undoes one line, and a further round has to find no title left, so at most three lines
  // can be undone; a word needing a fourth gives an empty key.
  for (int round = 0; round < 4; ++round) {
    if (std::find(titled.begin(), titled.end(), true) == titled.end()) return modern_letters(lower);
    const std::string letters = compared(lower);
    const Line* line = nullptr;
    std::size_t at = 0, length = 0;
    if (const auto it = whole_.find(letters);
        it != whole_.end() && titled[static_cast<std::size_t>(it->second.face_at)]) {
      // length now spans the whole word, so the search below finds nothing longer and this line
      // stands.
      line = &it->second;
      length = letters.size();
    }
    // The longest line inside the word; the first one among equals.
    for (std::size_t i = 0; i < letters.size(); ++i)
      for (std::size_t n = std::min(longest_, letters.size() - i); n > length; --n) {
        const auto it = inside_.find(letters.substr(i, n));
        if (it == inside_.end() || !titled[i + static_cast<std::size_t>(it->second.face_at)]) continue;
        line = &it->second;
        at = i;
        length = n;
        break;
      }
    if (!line) return {};
    lower.replace(at, length, line->word);
    // titled must stay in step with lower, flag for letter: undoing a replacement of 2 letters to
    // a word of 5 takes out two flags and puts in five false ones.
    titled.erase(titled.begin() + static_cast<std::ptrdiff_t>(at),
                 titled.begin() + static_cast<std::ptrdiff_t>(at + length));
    titled.insert(titled.begin() + static_cast<std::ptrdiff_t>(at), line->word.size(), false);
  }
  return {};
}

}  // namespace rubrikon::context

namespace rubrikon::context {

std::string SpeltOut::neighbour_key(std::string_view lower, const std::vector<bool>& titled) const {
  std::string spelt = key(lower, titled);
  if (spelt.empty()) return {};
  // Typed, the word ends in ъ after a consonant (the hard-sign pass).
  std::string typed = spelt;
  if (is_consonant(static_cast<std::uint8_t>(typed.back()))) typed.push_back('\xFA');
  const std::string left = (*copy_)(typed);
  return modern_letters(cp1251::lc(left)) == spelt ? spelt : std::string();
}

}  // namespace rubrikon::context
