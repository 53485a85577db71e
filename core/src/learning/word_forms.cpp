#include "learning/word_forms.h"

#include <algorithm>

#include "rubrikon/char_classes.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/grabber/grab_words.h"
#include "rubrikon/modern_letters.h"

namespace rubrikon::learning_detail {

namespace {

// What a format says about its character, worked out once per format.
struct FormatFacts {
  std::uint8_t face_class = 0;
  std::uint32_t face_name = 0;  // in face_names_
  bool titled = false;
  bool known = false;
};

}  // namespace

std::uint8_t FormCount::face_class(const std::string& face) {
  const std::string upper = cp1251::uc(face);
  const auto it = face_classes_.find(upper);
  if (it != face_classes_.end()) return it->second;
  // Page bytes 1..255 keep the form key free of zero bytes; a document with
  // more distinct faces than that shares the last class among the rest,
  // which only makes their forms compare equal on the face.
  const auto cls = static_cast<std::uint8_t>(std::min<std::size_t>(face_classes_.size() + 1, 255));
  face_classes_.emplace(upper, cls);
  return cls;
}

void FormCount::read(const WorkingText& text, const std::function<void(int position)>& progress,
                     const std::function<bool()>& stop, bool usage) {
  std::vector<FormatFacts> facts;
  auto facts_at = [&](int pos) -> const FormatFacts& {
    const FormatId id = text.format_id_at(pos);
    if (id >= facts.size()) facts.resize(id + 1);
    FormatFacts& f = facts[id];
    if (!f.known) {
      const std::string& face = text.face_at(pos);
      f.face_class = face_class(face);
      f.face_name = face_names_.intern(face);
      f.titled = cp1251::uc(face).find("TITLE") != std::string::npos;
      f.known = true;
    }
    return f;
  };

  const int n = text.length();
  std::string bytes, key, word;
  int p = 1;
  while (p <= n) {
    while (p <= n && !grabber::is_word_char(text.at(p))) ++p;
    if (p > n) break;
    const int start = p;
    bool titled = false, numeral = false;
    bytes.clear();
    key.clear();
    for (; p <= n && grabber::is_word_char(text.at(p)); ++p) {
      const std::uint8_t c = text.at(p);
      const FormatFacts& f = facts_at(p);
      titled |= f.titled;
      numeral |= is_digit(c);
      bytes.push_back(static_cast<char>(c));
      key.push_back(static_cast<char>(cp1251::upper(c)));
      key.push_back(static_cast<char>(f.face_class));
    }
    ++counts_.words;
    if (progress) progress(p - 1);
    if (numeral) {
      ++(titled ? counts_.titled : counts_.numerals);
    } else {
      if (titled) ++counts_.titled;
      // An untitled word by what is typed for it; a titled one by the
      // letters it is written with, which are what the title lines leave.
      Words& words = titled ? titled_ : words_;
      word = cp1251::uc(titled ? bytes : modern_letters(bytes));
      const std::uint32_t id = words.keys.intern(word);
      if (id == words.tallies.size()) words.tallies.emplace_back();
      Tally& t = words.tallies[id];
      if (t.occurrences++ == 0) t.first = order_;
      if (usage) ++t.usage;
      const auto first = static_cast<std::uint8_t>(bytes[0]);
      (cp1251::lower(first) == first ? t.seen_small : t.seen_capital) = true;
      const std::uint32_t form_key = form_keys_.intern(key);
      auto it = std::find_if(t.forms.begin(), t.forms.end(), [&](const FormTally& f) { return f.key == form_key; });
      if (it == t.forms.end()) {
        it = t.forms.emplace(it);
        it->key = form_key;
      }
      FormTally& ft = *it;
      if (usage) ++ft.usage;
      if (ft.count++ == 0) {
        ft.first = order_;
        ft.bytes = cp1251::lc(bytes);
        ft.faces.reserve(bytes.size());
        for (int q = start; q < p; ++q) ft.faces.push_back(facts_at(q).face_name);
      }
      ++order_;
    }
    if (stop && stop()) return;
  }
}

std::vector<WordGroup> FormCount::majorities() const { return majorities_of(words_, false); }
std::vector<WordGroup> FormCount::titled_majorities() const { return majorities_of(titled_, true); }

std::vector<WordGroup> FormCount::majorities_of(const Words& words, bool by_usage) const {
  std::vector<std::pair<std::uint32_t, WordGroup>> ordered;
  ordered.reserve(words.tallies.size());
  for (std::uint32_t id = 0; id < words.tallies.size(); ++id) {
    const Tally& t = words.tallies[id];
    const bool usage = by_usage && t.usage > 0;
    auto votes = [&](const FormTally& ft) { return usage ? ft.usage : ft.count; };
    const FormTally* best = nullptr;
    for (const FormTally& ft : t.forms)
      if (!best || votes(ft) > votes(*best) || (votes(ft) == votes(*best) && ft.first < best->first)) best = &ft;
    WordGroup g;
    g.key = words.keys.at(id);
    g.form.bytes = best->bytes;
    g.form.faces.reserve(best->faces.size());
    for (const std::uint32_t f : best->faces) g.form.faces.emplace_back(face_names_.at(f));
    g.occurrences = t.occurrences;
    g.usage_occurrences = t.usage;
    g.votes = best->count;
    g.seen_small = t.seen_small;
    g.seen_capital = t.seen_capital;
    ordered.emplace_back(t.first, std::move(g));
  }
  std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<WordGroup> out;
  out.reserve(ordered.size());
  for (auto& [first, g] : ordered) out.push_back(std::move(g));
  return out;
}

}  // namespace rubrikon::learning_detail
