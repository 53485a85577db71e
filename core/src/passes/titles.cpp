#include "rubrikon/passes/titles.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bases/aho_corasick.h"
#include "passes/face_match.h"
#include "rubrikon/bases/base_index.h"
#include "rubrikon/bases/lookups.h"
#include "rubrikon/char_classes.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/passes/numerals.h"

namespace rubrikon {

namespace {

constexpr std::uint8_t kHardSign = 0xFA;
constexpr int kMaxLetterLookups = 6;
// How much likelier (a natural log of the odds) the neighbours must make the
// other form than the one the lines give before it is taken.
constexpr double kNearMargin = 1.0;
const std::string kFacePlain = "Irmologion";
const std::string kFaceBreathing = "Irmologion Breathing";

// `face` upper-cased equals `upper`, without a copy: the faces are longer
// than a string keeps without allocating, and every title placed asks.
bool face_is(const std::string& face, std::string_view upper) {
  if (face.size() != upper.size()) return false;
  for (std::size_t i = 0; i < face.size(); ++i)
    if (cp1251::upper(static_cast<std::uint8_t>(face[i])) != static_cast<std::uint8_t>(upper[i])) return false;
  return true;
}

// The face of a word's first vowel once a title line has written over it:
// the breathing, joined to the accent `face` carries, if any.
const std::string& with_breathing(const std::string& face) {
  static const std::string acute = "Irmologion BrthAcute", grave = "Irmologion BrthGrave",
                           circumflex = "Irmologion BrthCircumflex";
  if (face_is(face, "IRMOLOGION ACUTE") || face_is(face, "IRMOLOGION BRTHACUTE")) return acute;
  if (face_is(face, "IRMOLOGION GRAVE") || face_is(face, "IRMOLOGION BRTHGRAVE")) return grave;
  if (face_is(face, "IRMOLOGION CIRCUMFLEX") || face_is(face, "IRMOLOGION BRTHCIRCUMFLEX")) return circumflex;
  return kFaceBreathing;
}

// A breathing stands only on a word's first letter: a line written inside a
// longer word (its key after a prefix) keeps just the accent of its face.
const std::string& without_breathing(const std::string& face) {
  static const std::string acute = "Irmologion Acute", grave = "Irmologion Grave", circumflex = "Irmologion Circumflex";
  if (face_is(face, "IRMOLOGION BRTHACUTE")) return acute;
  if (face_is(face, "IRMOLOGION BRTHGRAVE")) return grave;
  if (face_is(face, "IRMOLOGION BRTHCIRCUMFLEX")) return circumflex;
  if (face_is(face, "IRMOLOGION BREATHING")) return kFacePlain;
  return face;
}

bool is_word_char(std::uint8_t b) { return b == kHardSign || is_digit(b) || is_vowel(b) || is_consonant(b); }

// The four parallel-letter steps, in the order they run.
// The letter sets are byte sets: a string's find_first_of asks its set once
// per letter of the word, with a call.
struct LetterStep {
  std::uint8_t base_letter;  // selects the base in in_bukva_base
  ByteSet triggers;          // the step runs only on a word holding one of these
  ByteSet small_sources;     // these become `small`; anything else becomes `capital`
  char small, capital;
};
constexpr std::array<LetterStep, 4> kLetterSteps{{
    {0xF4, ByteSet{0xF4, 0xD4}, ByteSet{0xF4}, 'f', 'F'},                    // fita
    {0xE2, ByteSet{0xE2, 0xC2, 0xE8, 0xC8}, ByteSet{0xE2, 0xE8}, 'v', 'V'},  // igicsa
    {0xEE, ByteSet{0xEE, 0xCE, 0x6F, 0x4F}, ByteSet{0xEE, 0x6F}, 'w', 'W'},  // omega
    {0xF1, ByteSet{0xE7, 0xC7}, ByteSet{0xE7}, 's', 'S'},                    // zelo
}};

}  // namespace

// A word's letters as the title lines are keyed on them: the Church
// Slavonic letters that stand for one modern letter read as it (iat and є as
// е, fita as ф, omega and omikron as о, оу as у, ꙗ as я, zelo as з, decimal
// i as и, igicsa as в after а or е and as и elsewhere), in their case. A word
// the letter steps or an earlier conversion already spelt so then meets the
// lines of its typed form. The letters spelt by two (ѿ, ѯ, ѱ) stay.
void as_title_keys(std::string& word) {
  std::uint8_t before = 0;
  for (char& ch : word) {
    const auto c = static_cast<std::uint8_t>(ch);
    std::uint8_t m = 0;
    switch (cp1251::lower(c)) {
      case 0xFD:
      case 'e':
        m = 0xE5;
        break;  // е
      case 'f':
        m = 0xF4;
        break;  // ф
      case 'w':
      case 'o':
        m = 0xEE;
        break;  // о
      case 'u':
        m = 0xF3;
        break;  // у
      case 'z':
        m = 0xFF;
        break;  // я
      case 's':
        m = 0xE7;
        break;  // з
      case 'i':
        m = 0xE8;
        break;  // и
      case 'v': {
        const std::uint8_t b = cp1251::lower(before);
        m = b == 0xE0 || b == 0xE5 || b == 'e' || b == 0xFD ? 0xE2 : 0xE8;  // в, и
        break;
      }
      default:
        break;
    }
    before = c;
    if (m) ch = static_cast<char>(cp1251::lower(c) == c ? m : cp1251::upper(m));
  }
}

namespace {

void upper_into(std::string& out, std::string_view s) {
  out.resize(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) out[i] = static_cast<char>(cp1251::upper(static_cast<std::uint8_t>(s[i])));
}

// A word as it was typed, for the letter steps: a converted word (a text
// converted again, or partly converted by hand) has the letters the passes
// write, which the fragments, keyed on typed words, do not know (ѱало́мъ is
// asked as псаломъ, not as ѱаломъ, whose fragments call for ѡ). The letters
// that stand for one modern letter read as in as_title_keys; ѱ, ѯ and ѿ as
// their two letters (ѿ only with `ot`: the title step meets a word after
// the line that wrote its ѿ, as the first conversion did). `at` gives each
// letter's offset in the word (both of a pair that of its one letter, which
// no letter step may replace).
void typed_reading(const std::string& word, std::string& typed, std::vector<int>& at, bool ot = true) {
  typed = word;
  as_title_keys(typed);
  at.resize(typed.size());
  for (std::size_t i = 0; i < at.size(); ++i) at[i] = static_cast<int>(i);
  if (typed.find_first_of(ot ? "pPxXtT" : "pPxX") == std::string::npos) return;
  std::string expanded;
  std::vector<int> where;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    const char* two = c == 'p'   ? "\xEF\xF1"
                      : c == 'P' ? "\xCF\xF1"
                      : c == 'x' ? "\xEA\xF1"
                      : c == 'X' ? "\xCA\xF1"
                      : !ot      ? nullptr
                      : c == 't' ? "\xEE\xF2"
                      : c == 'T' ? "\xCE\xF2"
                                 : nullptr;  // пс кс от
    if (!two) {
      expanded.push_back(c);
      where.push_back(static_cast<int>(i));
      continue;
    }
    expanded.append(two);
    where.insert(where.end(), {static_cast<int>(i), static_cast<int>(i)});
  }
  typed = std::move(expanded);
  at = std::move(where);
}

// `reading` and `reading_at` are the word's typed reading (typed_reading
// with ѿ), made once for the four steps: each starts again from it.
void letter_step(WorkingText& text, const PassContext& ctx, const LetterStep& step, int start,
                 const std::string& reading, const std::vector<int>& reading_at, TitleStats& stats) {
  if (std::none_of(reading.begin(), reading.end(), [&](char c) { return step.triggers.contains(c); })) return;
  thread_local std::string copy;
  thread_local std::vector<int> at;
  copy.assign(reading);
  at.assign(reading_at.begin(), reading_at.end());
  for (int n = 0; n < kMaxLetterLookups; ++n) {
    const auto hit = bases::in_bukva_base(ctx.db(), copy, step.base_letter);
    if (hit.fragment_pos == 0) return;
    // The look-up only answers positions inside the fragment's occurrence,
    // and so inside the word.
    const auto offset = static_cast<std::size_t>(hit.fragment_pos + hit.letter_pos - 2);
    // The letter as typed says small or capital (a converted decimal i is
    // the small и it was typed as).
    const char typed = copy[offset];
    copy[offset] = step.small;
    const bool pair =
        (offset > 0 && at[offset - 1] == at[offset]) || (offset + 1 < at.size() && at[offset + 1] == at[offset]);
    if (pair) continue;
    const int pos = start + at[offset];
    const char old = static_cast<char>(text.at(pos));
    // A letter already drawn so (by an earlier conversion) stays.
    if (old == step.small || old == step.capital) continue;
    const char now = step.small_sources.contains(typed) ? step.small : step.capital;
    text.replace(pos, 1, std::string_view(&now, 1));
    ++stats.parallel_letters;
  }
}

// The title list as an index: the main entries in an automaton over their
// upper-cased words, the whole-word entries by their upper-cased word. Each
// key lists its entries in list order, so "the next entry from i on that
// matches" is a binary search per key that occurs in the word.
class TitleMatcher {
 public:
  explicit TitleMatcher(const bases::TitleList& list) {
    std::unordered_map<std::string, std::uint32_t> whole_ids;
    std::string key;
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
      const auto& w = list.entries[i].word;
      if (w.empty()) continue;  // an empty word never matches
      upper_into(key, w);
      const auto idx = static_cast<std::uint32_t>(i);
      if (i < list.main_count) {
        const auto id = static_cast<std::size_t>(main_.add(key).first);
        if (id >= main_entries_.size()) main_entries_.resize(id + 1);
        main_entries_[id].push_back(idx);
      } else {
        auto [it, added] = whole_ids.try_emplace(key, static_cast<std::uint32_t>(whole_keys_.size()));
        if (added) {
          whole_keys_.push_back(key);
          whole_entries_.emplace_back();
        }
        whole_entries_[it->second].push_back(idx);
        if (key == kOt) ot_.push_back(idx);
      }
    }
    main_.finish();
    seen_.assign(main_entries_.size(), 0);
    std::size_t size = 16;
    while (size < whole_keys_.size() * 2) size *= 2;
    whole_slots_.assign(size, WholeSlot{});
    for (std::uint32_t k = 0; k < whole_keys_.size(); ++k) {
      const std::uint32_t h = hash_of(whole_keys_[k]);
      std::size_t i = h & (size - 1);
      while (whole_slots_[i].index != 0) i = (i + 1) & (size - 1);
      whole_slots_[i] = WholeSlot{h, k + 1};
    }
  }

  struct Match {
    std::size_t entry;
    int pos;  // 1-based in the word
  };

  // The first entry at `from` or later that matches `upper_word`.
  std::optional<Match> next(const std::string& upper_word, std::size_t from) {
    std::optional<Match> best;
    auto consider = [&](const std::vector<std::uint32_t>& entries, int pos) {
      const auto it = std::lower_bound(entries.begin(), entries.end(), from);
      if (it != entries.end() && (!best || *it < best->entry)) best = Match{*it, pos};
    };
    // Each pattern is reported first at its first occurrence, which is where
    // a search for it would find it.
    ++scan_;
    main_.for_each_match(upper_word, [&](std::int32_t id, std::int32_t start0) {
      auto& seen = seen_[static_cast<std::size_t>(id)];
      if (seen == scan_) return;
      seen = scan_;
      consider(main_entries_[static_cast<std::size_t>(id)], start0 + 1);
    });
    if (const auto* entries = whole(upper_word)) consider(*entries, 1);
    if (!ot_.empty() && std::string_view(upper_word).starts_with(kOt)) consider(ot_, 1);
    return best;
  }

 private:
  // The one whole-word entry that also matches at the start of a longer word.
  static constexpr std::string_view kOt = "\xCE\xD2";  // ОТ
  static std::uint32_t hash_of(std::string_view s) {
    std::uint32_t h = 0x811c9dc5u;
    for (char c : s) h = (h ^ static_cast<std::uint8_t>(c)) * 0x01000193u;
    return h ^ (h >> 15);
  }
  // The whole-word entries of `upper_word`, or nullptr.
  const std::vector<std::uint32_t>* whole(std::string_view upper_word) const {
    const std::uint32_t h = hash_of(upper_word);
    const std::size_t mask = whole_slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const WholeSlot& w = whole_slots_[i];
      if (w.index == 0) return nullptr;
      if (w.hash == h && whole_keys_[w.index - 1] == upper_word) return &whole_entries_[w.index - 1];
    }
  }

  bases_detail::AhoCorasick main_;
  std::vector<std::vector<std::uint32_t>> main_entries_;
  // The whole-word entries by their upper-cased word, in an open-addressing
  // table (every word of a text is asked; a node-based map cost a cache miss
  // or two each time).
  struct WholeSlot {
    std::uint32_t hash = 0;
    std::uint32_t index = 0;  // into whole_keys_ and whole_entries_, plus 1; 0: empty
  };
  std::vector<std::string> whole_keys_;
  std::vector<std::vector<std::uint32_t>> whole_entries_;
  std::vector<WholeSlot> whole_slots_;
  std::vector<std::uint32_t> ot_;
  std::vector<std::uint64_t> seen_;
  std::uint64_t scan_ = 0;
};

// Which of the list's entries a word meets: all of them, or (the neighbours
// having chosen the spelt-out form) only the whole-word lines that place no
// titla.
enum class Entries { All, Untitled };

// `face` upper-cased contains `upper`, without a copy: asked for every line
// that matches.
bool face_has(std::string_view face, std::string_view upper) {
  if (upper.size() > face.size()) return false;
  for (std::size_t i = 0; i + upper.size() <= face.size(); ++i) {
    std::size_t k = 0;
    while (k < upper.size() &&
           cp1251::upper(static_cast<std::uint8_t>(face[i + k])) == static_cast<std::uint8_t>(upper[k]))
      ++k;
    if (k == upper.size()) return true;
  }
  return false;
}

bool places_titla(const bases::TitleEntry& e) { return face_has(e.face, "TITLE"); }

// `copy` is the word as the lines are matched against it, `at` the offset in
// the text word of each of its letters (two letters of the typed reading of
// ѱ, ѯ or ѿ share one: a line matches them both or neither). `only`: the one
// entry the word is replaced with, whole (the titled form the neighbours
// chose), instead of the list's.
void title_step(WorkingText& text, const bases::TitleList& list, TitleMatcher& matcher, int start, int& word_end,
                std::string copy, std::vector<int> at, std::uint8_t first, TitleStats& stats,
                Entries entries = Entries::All, const bases::TitleEntry* only = nullptr, bool* titla_line = nullptr) {
  const bool first_is_digit = is_digit(first);
  const bool capitalised = cp1251::upper(first) == first && !first_is_digit;
  as_title_keys(copy);
  std::string upper;
  std::size_t from = 0;
  bool only_done = false;
  for (;;) {
    upper_into(upper, copy);
    std::optional<TitleMatcher::Match> m;
    if (only) {
      if (only_done) return;
      only_done = true;
      m = TitleMatcher::Match{0, 1};
    } else {
      m = matcher.next(upper, from);
      while (m && entries == Entries::Untitled && (m->entry < list.main_count || places_titla(list.entries[m->entry])))
        m = matcher.next(upper, m->entry + 1);
    }
    if (!m) return;
    const bases::TitleEntry& e = only ? *only : list.entries[m->entry];
    from = m->entry + 1;
    if (titla_line && places_titla(e)) *titla_line = true;
    const std::size_t p0 = static_cast<std::size_t>(m->pos - 1);
    const std::size_t p1 = p0 + (only ? copy.size() : e.word.size());
    if (!only && ((p0 > 0 && at[p0 - 1] == at[p0]) || (p1 < at.size() && at[p1] == at[p1 - 1]))) continue;
    const int len = at[p1 - 1] + 1 - at[p0];  // in the text
    const int pos = start + at[p0];
    const std::string first_face = m->pos == 1 ? text.face_at(start) : std::string();

    text.set_face(pos, len, kFacePlain);
    text.replace(pos, len, cp1251::lc(e.replacement));
    // A face_pos outside the replacement names none of its characters; the
    // face is then given to nobody rather than to a neighbour of the match.
    // The replaced letters hold no superscript letter but the line's own.
    for (int k = 0; k < static_cast<int>(e.replacement.size()); ++k)
      if (text.superscript_at(pos + k) != 0) text.set_superscript(pos + k, 0);
    if (e.face_pos >= 1 && e.face_pos <= static_cast<int>(e.replacement.size())) {
      const int face_at = pos + e.face_pos - 1;
      text.set_face(face_at, 1, face_at == start ? e.face : without_breathing(e.face));
      if (e.superscript != 0) text.set_superscript(face_at, e.superscript);
    }
    const int grown = static_cast<int>(e.replacement.size()) - len;
    copy.replace(p0, p1 - p0, e.replacement);
    std::vector<int> offsets;
    for (std::size_t k = 0; k < e.replacement.size(); ++k) offsets.push_back(at[p0] + static_cast<int>(k));
    for (std::size_t k = p1; k < at.size(); ++k) offsets.push_back(at[k] + grown);
    at.resize(p0);
    at.insert(at.end(), offsets.begin(), offsets.end());
    word_end += grown;
    ++stats.titles;
    if (copy.empty()) return;  // the whole word was replaced by nothing

    // The replacement was written over the breathing and in lower case. The
    // first vowel keeps the accent the line gives it, or else the one it had
    // (an earlier line's), under its breathing.
    const auto c0 = static_cast<std::uint8_t>(copy[0]);
    if (m->pos == 1 && is_vowel(c0) && c0 != 't' && c0 != 'T' && !first_is_digit)
      text.set_face(start, 1, with_breathing(e.face_pos == 1 ? e.face : first_face));
    const std::uint8_t cur = text.at(start);
    const std::uint8_t want = capitalised ? cp1251::upper(cur) : cp1251::lower(cur);
    if (want != cur) {
      const char ch = static_cast<char>(want);
      text.replace(start, 1, std::string_view(&ch, 1));
    }
  }
}

// Whether the list's lines leave `copy` (the word as collected) under a
// titla: the last line placing a titla was not followed by a whole-word line
// writing the word without one.
bool lines_title(const bases::TitleList& list, TitleMatcher& matcher, std::string copy) {
  as_title_keys(copy);
  std::string upper;
  std::size_t from = 0;
  bool titled = false;
  while (!copy.empty()) {
    upper_into(upper, copy);
    const auto m = matcher.next(upper, from);
    if (!m) break;
    const bases::TitleEntry& e = list.entries[m->entry];
    from = m->entry + 1;
    if (places_titla(e))
      titled = true;
    else if (m->entry >= list.main_count)
      titled = false;
    copy.replace(static_cast<std::size_t>(m->pos - 1), e.word.size(), e.replacement);
  }
  return titled;
}

// A word as the neighbour records key it: small letters, no final hard
// sign, `#` for one with a digit.
std::string near_key(std::string_view word) {
  if (std::any_of(word.begin(), word.end(), [](char c) { return is_digit(static_cast<std::uint8_t>(c)); })) return "#";
  std::string k = cp1251::lc(word);
  if (k.size() > 1 && static_cast<std::uint8_t>(k.back()) == kHardSign) k.pop_back();
  return k;
}

bool is_blank(std::uint8_t b) { return b == ' ' || b == '\t' || b == 0xA0; }

// The neighbour of the word ending before `end` (backwards from it) or
// starting at `start` (forwards): the first character other than a blank
// between it and the next word, `$` at a line end or the text's edge, else
// that word.
std::string near_before(const WorkingText& text, int start) {
  int p = start - 1;
  while (p >= 1 && is_blank(text.at(p))) --p;
  if (p < 1) return "$";
  const std::uint8_t b = text.at(p);
  if (b == '\r' || b == '\n') return "$";
  if (!is_word_char(b)) return std::string(1, static_cast<char>(b));
  int q = p;
  while (q > 1 && is_word_char(text.at(q - 1))) --q;
  std::string w;
  for (int i = q; i <= p; ++i) w.push_back(static_cast<char>(text.at(i)));
  return near_key(w);
}

std::string near_after(const WorkingText& text, int end) {
  int p = end;
  while (p <= text.length() && is_blank(text.at(p))) ++p;
  if (p > text.length()) return "$";
  const std::uint8_t b = text.at(p);
  if (b == '\r' || b == '\n') return "$";
  if (!is_word_char(b)) return std::string(1, static_cast<char>(b));
  std::string w;
  while (p <= text.length() && is_word_char(text.at(p))) w.push_back(static_cast<char>(text.at(p++)));
  return near_key(w);
}

// A word as the title shares key it: its typed reading (`reading`, as
// typed_reading gives it) in small letters, without a final hard sign.
std::string share_key(const std::string& reading) {
  std::string key = cp1251::lc(reading);
  if (key.size() > 1 && static_cast<std::uint8_t>(key.back()) == kHardSign) key.pop_back();
  return key;
}

// The review's note on a word whose titla the usage's books do not always
// write as this pass did: one it titled that they sometimes spell out, or
// one it left spelt out that they sometimes title; the value is the share
// they title, `changed` whether the pass titled it. A word the shares do not
// list that a line titled and a later line spelt out again (`titla_line`)
// is noted too, with the value 0: the books wrote it both ways.
// `reading` is the word's typed reading; `under_titla` tells a character
// whose face places a titla.
void note_titla_share(WorkingText& text, const bases::TitleList& list, int start, int end, const std::string& reading,
                      bool titla_line, passes_detail::FaceContains& under_titla) {
  const auto share = list.shares.share(share_key(reading), list.usage);
  bool titled = false;
  for (int p = start; p < end && !titled; ++p) titled = under_titla(text, p);
  if (!share && !(titla_line && !titled)) return;
  if (share && (titled ? *share >= 100 : *share <= 0)) return;
  // A text converted again keeps the note its first run made: the pass
  // passes over the words it titled then, whose letters no longer say which
  // word they were. So the note is not made twice.
  const auto& notes = text.notes();
  const auto it =
      std::lower_bound(notes.begin(), notes.end(), start, [](const review::Note& n, int s) { return n.start < s; });
  for (auto n = it; n != notes.end() && n->start == start; ++n)
    if (n->stage == StageId::titles) return;
  text.add_note({start, end - start, StageId::titles, review::Reason::titla,
                 share ? static_cast<float>(*share) / 100.0f : 0.0f, 0, titled});
}

}  // namespace

struct TitleCopy::Impl {
  const bases::TitleList& list;
  TitleMatcher matcher;
};

TitleCopy::TitleCopy(const bases::TitleList& list) : impl_(std::make_unique<Impl>(Impl{list, TitleMatcher(list)})) {}
TitleCopy::~TitleCopy() = default;

std::string TitleCopy::operator()(std::string copy) {
  // As title_step changes its copy.
  as_title_keys(copy);
  std::string upper;
  std::size_t from = 0;
  while (!copy.empty()) {
    upper_into(upper, copy);
    const auto m = impl_->matcher.next(upper, from);
    if (!m) break;
    const bases::TitleEntry& e = impl_->list.entries[m->entry];
    from = m->entry + 1;
    copy.replace(static_cast<std::size_t>(m->pos - 1), e.word.size(), e.replacement);
  }
  return copy;
}

void titles(WorkingText& text, const PassContext& ctx, const bases::TitleList& title_list, TitleStats* stats_out) {
  TitleStats stats;
  TitleMatcher matcher(title_list);
  const bases::LookupPass pass;  // the bases are examined once per pass, not per word
  passes_detail::FaceContains is_titled{"TITLED"};
  passes_detail::FaceContains under_titla{"TITLE"};
  std::string word;
  std::string reading;
  std::vector<int> reading_at;
  std::string previous = "$";
  int search = 1;
  for (;;) {
    ctx.report(search);
    int start = search;
    while (start <= text.length() && !is_word_char(text.at(start))) ++start;
    if (start > text.length()) break;
    int word_end = start;
    word.clear();
    while (word_end <= text.length() && is_word_char(text.at(word_end)))
      word.push_back(static_cast<char>(text.at(word_end++)));
    // The neighbour before: a mark or a line end between, else the word
    // before as it was collected (`previous`).
    {
      const std::string gap = near_before(text, start);
      const bool word_before = start > 1 && gap.size() > 0 && gap != "$" &&
                               !(gap.size() == 1 && !is_word_char(static_cast<std::uint8_t>(gap[0])));
      if (!word_before) previous = gap;
    }

    // A word under a titla was written by this pass before (a converted text
    // converted again): its letters are the abbreviation's, which the letter
    // fragments and the title lines, keyed on spelt-out words, must not touch.
    bool titled = false;
    for (int p = start; p < word_end && !titled; ++p) titled = is_titled(text, p);
    if (titled) {
      previous = near_key(word);
      if (ctx.should_stop() || word_end >= text.length()) break;
      search = word_end;
      continue;
    }

    typed_reading(word, reading, reading_at);
    for (const auto& step : kLetterSteps) letter_step(text, ctx, step, start, reading, reading_at, stats);

    // The letter steps write letters only, so a word without a digit before
    // them has none for the numeral step.
    const bool has_digit =
        std::any_of(word.begin(), word.end(), [](char c) { return is_digit(static_cast<std::uint8_t>(c)); });
    int text_len = text.length();
    if (has_digit) numeral_step(text, start, word_end, text_len);

    std::string copy;
    std::vector<int> at;
    if (has_digit) {
      for (int p = start; p < word_end; ++p) copy.push_back(static_cast<char>(text.at(p)));
      for (int k = 0; k < word_end - start; ++k) at.push_back(k);
    } else {
      typed_reading(word, copy, at, false);
    }
    // A word the books of the usage write both ways: the neighbours may
    // choose the other form than the lines give, by a clear margin. The word
    // before is read as typed (its own letters were collected before this
    // pass changed them).
    const std::string key = near_key(word);
    const bases::TitleNear::Word* near = nullptr;
    if (!title_list.near.words.empty() && !has_digit) {
      const auto it = title_list.near.words.find(key);
      if (it != title_list.near.words.end()) near = &it->second;
    }
    Entries entries = Entries::All;
    const bases::TitleEntry* only = nullptr;
    std::optional<bool> lines_titled;
    const auto by_lines = [&] {
      if (!lines_titled) lines_titled = lines_title(title_list, matcher, copy);
      return *lines_titled;
    };
    if (near) {
      const double odds = bases::TitleNear::log_odds(*near, previous, near_after(text, word_end));
      const bool titled = by_lines();
      if (!titled && odds > kNearMargin) {
        only = &near->form;
        ++stats.by_neighbours;
      } else if (titled && odds < -kNearMargin) {
        entries = Entries::Untitled;
        ++stats.by_neighbours;
      }
    }
    // A word the books title in two forms (хрⷭ҇тѐ, and хрⷭ҇тѣ̀ after в or о):
    // the second where the neighbours make it the likelier by the margin.
    // The word after it then sees it keyed with `+` (і҆и҃сѣ after христе+).
    bool second_form = false;
    if (!has_digit && entries == Entries::All && !title_list.near.forms.empty()) {
      const auto it = title_list.near.forms.find(key);
      if (it != title_list.near.forms.end() && (only || by_lines()) &&
          bases::TitleNear::log_odds(it->second, previous, near_after(text, word_end)) > kNearMargin) {
        only = &it->second.form;
        second_form = true;
        ++stats.by_neighbours;
      }
    }
    previous = key;
    if (second_form) previous += '+';
    bool titla_line = false;
    title_step(text, title_list, matcher, start, word_end, std::move(copy), std::move(at),
               static_cast<std::uint8_t>(word[0]), stats, entries, only, &titla_line);
    if (!has_digit && title_list.shares.size() != 0)
      note_titla_share(text, title_list, start, word_end, reading, titla_line, under_titla);

    if (ctx.should_stop() || word_end >= text.length()) break;
    search = word_end;
  }
  if (stats_out) *stats_out = stats;
}

}  // namespace rubrikon
