/*
 * Guesses how a word in modern letters is written and accented, from counts over sample words.
 * sample_of() makes a Sample from a word and its letters' faces, learn() counts it by letter
 * windows and word endings, lines() writes the records worth keeping, and read_guess_base() reads
 * them back. StemIndex is a second source: accented words are added, sorted by finish(), then
 * searched by stem. guess() asks the model first and lets the stems override it. guess_base() and
 * stem_index() keep their result with the Database until the file's size or time changes.
 */
#include "rubrikon/guess/guess_base.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <mutex>

#include "bases/base_image.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/char_classes.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/error.h"
#include "rubrikon/file_io.h"
#include "rubrikon/grabber/grab_words.h"

namespace rubrikon::guess {

namespace {

constexpr std::uint8_t kHardSign = 0xFA;
// Framing a word with these lets a window or an ending tell the word's edge from a letter inside
// it.
constexpr char kStart = '^', kEnd = '$';

// The modern letters that the books write in more than one way: е о и ф з у я в.
constexpr ByteSet kWrittenSeveralWays{0xE5, 0xEE, 0xE8, 0xF4, 0xE7, 0xF3, 0xFF, 0xE2};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(cp1251::lower(static_cast<std::uint8_t>(c)));
  return out;
}

// The windows around s[j], narrowest first: (letters to the left, to the right).
template <class F>
void for_each_window(std::string_view s, int j, F&& f) {
  // The sides grow in turn, left first, and a side that has reached the edge gives its turn to the
  // other. For j = 1 in "^abc$" the pairs are (0,0), (1,0), (1,1), (1,2), (1,3), as far as
  // kWindowLetters allows. learn(), guess() and lines() all rely on this one order.
  int l = 0, r = 0;
  bool left_next = true;
  f(l, r);
  while (l + r + 1 < kWindowLetters) {
    const bool can_left = j - l - 1 >= 0, can_right = j + r + 1 < static_cast<int>(s.size());
    if (!can_left && !can_right) break;
    if ((left_next && can_left) || !can_right)
      ++l;
    else
      ++r;
    left_next = !left_next;
    f(l, r);
  }
}

std::string letter_key(std::string_view window, int offset) {
  // The offset, counted from 1, is the last byte of the key, so the same letters counted for
  // different positions stay apart: "abc" with 2 is about b, with 3 about c.
  std::string key(window);
  key.push_back(static_cast<char>(offset));
  return key;
}

std::string_view type_name(grabber::FaceAccent a) {
  switch (grabber::plain_accent(a)) {
    case grabber::FaceAccent::Acute:
      return "Acute";
    case grabber::FaceAccent::Grave:
      return "Grave";
    case grabber::FaceAccent::Circumflex:
      return "Circumflex";
    default:
      return {};
  }
}

// The endings of an accent record's chain, longest first: the whole word,
// then its last letters.
template <class F>
void for_each_ending(const std::string& m, F&& f) {
  // For "abc", when kEndingLetters is at least 3, the endings are "^abc", "-abc", "-bc", "-c" and
  // "-"; the last one fits every word. f returns true to end the walk.
  const int n = static_cast<int>(m.size());
  if (n <= kEndingLetters && f(std::string(1, kStart) + m)) return;
  for (int k = std::min(n, kEndingLetters); k >= 0; --k)
    if (f("-" + m.substr(static_cast<std::size_t>(n - k)))) return;
}

std::string accent_value(int place, std::string_view type) {
  // The place counts from the end of the word, so one value serves words of different lengths: 1
  // is the last letter, and 0 goes with no accent.
  return std::to_string(place) + ' ' + std::string(type.empty() ? "none" : type);
}

}  // namespace

std::uint8_t modern_letter(std::uint8_t written, std::uint8_t before) {
  switch (cp1251::lower(written)) {
    case 0xFD:
    case 'e':
      return 0xE5;  // iat, є
    case 'f':
      return 0xF4;
    case 'w':
    case 'o':
      return 0xEE;
    case 'u':
      return 0xF3;
    case 'z':
      return 0xFF;
    case 's':
      return 0xE7;
    case 'i':
      return 0xE8;
    case 'v': {
      const std::uint8_t b = cp1251::lower(before);
      // The letter v is в after а, е, є or iat and и elsewhere; a word's first letter comes with 0
      // before it and so gives и.
      return b == 0xE0 || b == 0xE5 || b == 'e' || b == 0xFD ? 0xE2 : 0xE8;
    }
    default:
      return cp1251::lower(written);
  }
}

// Gives nothing rather than a doubtful sample: one unsuitable letter, or a second accented one,
// refuses the whole word. written and modern hold one letter for each byte taken, so an index
// means the same letter in both.
std::optional<Sample> sample_of(std::string_view bytes, const std::vector<std::string>& faces) {
  std::size_t n = bytes.size();
  if (n == 0 || faces.size() != n) return std::nullopt;
  // A hard sign closing the word after a consonant is dropped, so that endings are counted on the
  // letters before it.
  if (n >= 2 && static_cast<std::uint8_t>(bytes[n - 1]) == kHardSign &&
      is_consonant(static_cast<std::uint8_t>(bytes[n - 2])))
    --n;
  Sample s;
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = cp1251::lower(static_cast<std::uint8_t>(bytes[i]));
    // The letters that stand for two modern letters, and anything the
    // stages do not read as part of a word.
    if (b == 't' || b == 'x' || b == 'p' || !(is_vowel(b) || is_consonant(b))) return std::nullopt;
    const std::string_view type = type_name(grabber::face_accent(faces[i]));
    if (!type.empty()) {
      if (s.accent >= 0) return std::nullopt;
      s.accent = static_cast<int>(i);
      s.type = std::string(type);
    }
    s.written.push_back(static_cast<char>(b));
    // The letter before is taken from written, not modern, and is already lower-cased.
    s.modern.push_back(static_cast<char>(modern_letter(b, i > 0 ? static_cast<std::uint8_t>(s.written[i - 1]) : 0)));
  }
  return s;
}

const GuessModel::Answer* GuessModel::Node::best() const {
  const Answer* best = nullptr;
  // On equal counts the answer met first stays, so the result depends on the order of learning but
  // not on the order of the map.
  for (const Answer& a : answers)
    if (!best || a.count > best->count) best = &a;
  return best;
}

void GuessModel::count(std::unordered_map<std::string, Node>& map, const std::string& key, const std::string& value) {
  Node& node = map[key];
  // The total rises with each sample, whatever its answer, so an answer's count divided by it is
  // that answer's share.
  ++node.of;
  for (Answer& a : node.answers)
    if (a.value == value) {
      ++a.count;
      return;
    }
  node.answers.push_back({value, 1});
}

void GuessModel::learn(const Sample& s) {
  const int n = static_cast<int>(s.modern.size());
  if (n == 0 || static_cast<int>(s.written.size()) != n) return;
  // The frame moves letter i to index i + 1, which is why the windows below are centred there.
  const std::string framed = kStart + s.modern + kEnd;
  for (int i = 0; i < n; ++i) {
    if (!kWrittenSeveralWays.contains(s.modern[static_cast<std::size_t>(i)])) continue;
    const std::string value(1, s.written[static_cast<std::size_t>(i)]);
    // The letter is counted under each of its windows, from itself alone to the widest, so that
    // guess() has a narrower one to fall back on when a wide one is unknown.
    for_each_window(framed, i + 1, [&](int l, int r) {
      count(letters_,
            letter_key(std::string_view(framed).substr(static_cast<std::size_t>(i + 1 - l),
                                                       static_cast<std::size_t>(l + r + 1)),
                       l + 1),
            value);
    });
  }
  // In a word of 5 letters with the accent at index 3 the place is 5 - 3 = 2, the last letter but
  // one.
  const std::string value = accent_value(s.accent >= 0 ? n - s.accent : 0, s.type);
  for_each_ending(s.modern, [&](const std::string& ending) {
    count(accents_, ending, value);
    // Returning false keeps the walk going, so all the endings are counted.
    return false;
  });
}

void GuessModel::add_accent(std::string ending, int place, std::string type, std::int64_t count, std::int64_t of) {
  Node& node = accents_[lower(ending)];
  const std::string value = accent_value(place, type == "none" ? "" : type);
  // The total belongs to the key, and each record repeats it, so it is not summed: 6 of 10 and 4
  // of 10 for one ending leave a total of 10. Counts of the same answer are added up.
  node.of = std::max(node.of, of);
  for (Answer& a : node.answers)
    if (a.value == value) {
      a.count += count;
      return;
    }
  node.answers.push_back({value, count});
}

void GuessModel::add_letter(std::string window, int offset, std::uint8_t letter, std::int64_t count, std::int64_t of) {
  Node& node = letters_[letter_key(lower(window), offset)];
  const std::string value(1, static_cast<char>(cp1251::lower(letter)));
  node.of = std::max(node.of, of);
  for (Answer& a : node.answers)
    if (a.value == value) {
      a.count += count;
      return;
    }
  node.answers.push_back({value, count});
}

void StemIndex::add(std::string_view word, int position, std::string_view type) {
  const auto known = std::find(std::begin(kStemTypes), std::end(kStemTypes), type);
  // position counts from 1 in the word as written. A type not among kStemTypes has no index to
  // store, so its word is passed over.
  if (known == std::end(kStemTypes) || position < 1 || position > static_cast<int>(word.size())) return;
  // The modern letters are appended to chars_ and the written ones after
  // them, then taken back when the word is no stem's.
  const std::size_t at = chars_.size();
  int accent = 0;
  bool aligned = true;
  std::uint8_t before = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const std::uint8_t b = cp1251::lower(static_cast<std::uint8_t>(word[i]));
    // The accent is kept as an index into the modern letters, which a letter spelt out as two
    // shifts: for ѿ, б, а with position 3 it is 3, not 2, because о, т and б already stand before
    // it. An accent on ѿ itself falls on its о.
    if (static_cast<int>(i) + 1 == position) accent = static_cast<int>(chars_.size() - at);
    if (b == 't' || b == 'x' || b == 'p') {
      chars_ += b == 't' ? "\xEE\xF2" : b == 'x' ? "\xEA\xF1" : "\xEF\xF1";  // от, кс, пс
      // Written and modern letters no longer match index for index, so no written copy is kept;
      // the word still votes on the accent.
      aligned = false;
    } else if (is_vowel(b) || is_consonant(b)) {
      chars_.push_back(static_cast<char>(modern_letter(b, before)));
    } else {
      // A titled word (its ~), a numeral, anything the stages do not read as
      // a word's letter.
      chars_.resize(at);
      return;
    }
    before = b;
  }
  const std::size_t size = chars_.size() - at;
  // Entry holds the size, and so the accent too, in one byte.
  if (size > 255) {
    chars_.resize(at);
    return;
  }
  if (aligned)
    for (const char c : word) chars_.push_back(static_cast<char>(cp1251::lower(static_cast<std::uint8_t>(c))));
  Entry e;
  // The first eight letters are packed with the first in the highest byte and zeros after a short
  // word, so comparing two numbers compares the letters: E0 E1 becomes E0E1000000000000, which
  // sorts before E0E2000000000000.
  for (std::size_t i = 0; i < 8; ++i) e.head = e.head << 8 | (i < size ? static_cast<std::uint8_t>(chars_[at + i]) : 0);
  e.at = static_cast<std::uint32_t>(at);
  e.size = static_cast<std::uint8_t>(size);
  e.accent = static_cast<std::uint8_t>(accent);
  e.type = static_cast<std::uint8_t>(known - std::begin(kStemTypes));
  e.written = aligned ? 1 : 0;
  words_.push_back(e);
}

// Call it after the last add() and before find() or save(): find() searches by halves, and load()
// refuses an index that is out of order.
void StemIndex::finish() {
  // Words of the same letters may stand in any order: find() counts them all.
  // The heads order as the letters do, no letter being a zero byte.
  std::sort(words_.begin(), words_.end(), [this](const Entry& a, const Entry& b) {
    return a.head != b.head ? a.head < b.head : modern_of(a) < modern_of(b);
  });
}

std::string StemIndex::save() const {
  bases_detail::ImageWriter w;
  w.put_bytes(chars_);
  w.put_vector(words_);
  return w.take();
}

std::optional<StemIndex> StemIndex::load(std::string_view bytes) {
  // The fields are read in the order in which save() puts them; a change to one needs the same
  // change in the other.
  bases_detail::ImageReader r(bytes);
  StemIndex ix;
  ix.chars_ = r.get_bytes();
  ix.words_ = r.get_vector<Entry>();
  if (!r.whole()) return std::nullopt;
  // Each entry must stay inside chars_, or later look-ups would read past its end: 5 letters at 10
  // with a written copy need 10 + 5 * 2 = 20 bytes. The sum is made in 64 bits so that it cannot
  // wrap. Asking for accent below size also refuses an entry without letters.
  for (const Entry& e : ix.words_)
    if (e.accent >= e.size || e.type >= std::size(kStemTypes) || e.written > 1 ||
        std::uint64_t{e.at} + std::uint64_t{e.size} * (1u + e.written) > ix.chars_.size())
      return std::nullopt;
  // In order, or find() would miss words.
  for (std::size_t i = 1; i < ix.words_.size(); ++i)
    if (ix.modern_of(ix.words_[i]) < ix.modern_of(ix.words_[i - 1])) return std::nullopt;
  return ix;
}

std::optional<StemAccent> StemIndex::find(std::string_view modern) const {
  const std::string m = lower(modern);
  const int n = static_cast<int>(m.size());
  // The longest stem is tried first, the word without its last letter, then one letter less each
  // time, down to kStemLetters letters or until kStemEndLetters letters are cut off. The first
  // stem that any indexed word begins with settles the answer.
  for (int k = n - 1; k >= kStemLetters && k >= n - kStemEndLetters; --k) {
    const std::string_view stem = std::string_view(m).substr(0, static_cast<std::size_t>(k));
    auto it = std::lower_bound(words_.begin(), words_.end(), stem,
                               [this](const Entry& e, std::string_view key) { return modern_of(e) < key; });
    // The words are sorted, so those that begin with the stem stand together, starting at the
    // first one not below it.
    if (it == words_.end() || !modern_of(*it).starts_with(stem)) continue;
    // The votes: letter, type, count; a stem has few accented letters.
    struct Vote {
      int accent;
      std::uint8_t type;
      std::int64_t count;
    };
    std::vector<Vote> votes;
    std::int64_t of = 0;
    const auto first = it;
    for (; it != words_.end() && modern_of(*it).starts_with(stem); ++it) {
      // An accent past the stem lies in that word's own ending and tells nothing about this word,
      // so it is neither a vote nor part of the total.
      if (it->accent >= k) continue;
      ++of;
      auto v = std::find_if(votes.begin(), votes.end(),
                            [&](const Vote& x) { return x.accent == it->accent && x.type == it->type; });
      if (v == votes.end())
        votes.push_back({it->accent, it->type, 1});
      else
        ++v->count;
    }
    // Words share this stem, but all are accented beyond it. No shorter stem is tried, and the
    // accent is left to the model.
    if (votes.empty()) return std::nullopt;
    auto at_letter = [&](int accent) {
      std::int64_t c = 0;
      for (const Vote& v : votes)
        if (v.accent == accent) c += v.count;
      return c;
    };
    const Vote* best = nullptr;
    std::int64_t best_letter = 0;
    // The letter is chosen by its votes over all types, then the type within that letter. With
    // letter 2 at 3 acute and 2 circumflex and letter 4 at 4 acute, letter 2 wins by 5 to 4 as an
    // acute, and its support is 5 of 9. Ties go to the earlier letter, then to the lower type
    // index, so the order of the words does not matter.
    for (const Vote& v : votes) {
      const std::int64_t c = at_letter(v.accent);
      if (!best || c > best_letter || (c == best_letter && v.accent < best->accent) ||
          (v.accent == best->accent && (v.count > best->count || (v.count == best->count && v.type < best->type)))) {
        best = &v;
        best_letter = c;
      }
    }
    StemAccent found{
        best->accent, std::string(kStemTypes[best->type]), {best_letter, of}, std::string(stem.size(), '\0')};
    // Each letter of the stem is put to its own vote, by all words of the stem that have a written
    // copy, those accented past it included. Equal counts go to the lower byte. A letter stays
    // zero when no word has a copy.
    for (std::size_t j = 0; j < stem.size(); ++j) {
      std::array<int, 256> counts{};
      int most = 0;
      for (auto w = first; w != it; ++w) {
        const std::string_view written = written_of(*w);
        if (written.empty()) continue;
        const auto c = static_cast<std::uint8_t>(written[j]);
        if (++counts[c] > most || (counts[c] == most && c < static_cast<std::uint8_t>(found.letters[j]))) {
          most = counts[c];
          found.letters[j] = static_cast<char>(c);
        }
      }
    }
    return found;
  }
  return std::nullopt;
}

namespace {

StemIndex stem_index_of(std::string_view data) {
  StemIndex index;
  // A line is a word, a position and a type, parted by blanks. One that does not fit is passed
  // over without an error, unlike a bad record in read_guess_base().
  for (const std::string_view line : bases::split_lines(data)) {
    const std::size_t a = line.find(' ');
    if (a == 0 || a == std::string_view::npos) continue;
    const std::size_t b = line.find(' ', a + 1);
    if (b == std::string_view::npos) continue;
    const std::string_view digits = line.substr(a + 1, b - a - 1);
    // At most three digits, so std::stoi cannot overflow.
    if (digits.empty() || digits.size() > 3 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    std::string_view type = line.substr(b + 1);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    index.add(line.substr(0, a), std::stoi(std::string(digits)), type);
  }
  index.finish();
  return index;
}

}  // namespace

StemIndex read_stem_index(const std::string& path) {
  std::error_code ec;
  // A missing file is an empty index, but one that exists and cannot be read makes read_file()
  // throw.
  if (!std::filesystem::exists(path, ec)) return {};
  return stem_index_of(read_file(path));
}

std::optional<Guess> GuessModel::guess(std::string_view modern, const StemIndex* stems) const {
  if (empty() || modern.empty()) return std::nullopt;
  const std::string m = lower(modern);
  const int n = static_cast<int>(m.size());
  Guess g;
  g.letters = m;
  // Above a full share of 1, so that even a letter with no rival answer sets letter_support. What
  // is reported in the end is the support of the least certain letter.
  double least = 2;
  const std::string framed = kStart + m + kEnd;
  for (int i = 0; i < n; ++i) {
    if (!kWrittenSeveralWays.contains(m[static_cast<std::size_t>(i)])) continue;
    // The widest window on record decides. The walk must not stop at the first one missing,
    // because lines() leaves out a window that answers as its parent does, and a wider one with
    // another answer may still follow.
    const Node* deepest = nullptr;
    for_each_window(framed, i + 1, [&](int l, int r) {
      const auto it = letters_.find(letter_key(
          std::string_view(framed).substr(static_cast<std::size_t>(i + 1 - l), static_cast<std::size_t>(l + r + 1)),
          l + 1));
      if (it != letters_.end()) deepest = &it->second;
    });
    // No record at all means that the modern letter stands, as it does in lines().
    if (!deepest) continue;
    const Answer* a = deepest->best();
    g.letters[static_cast<std::size_t>(i)] = a->value[0];
    const double share = deepest->of > 0 ? static_cast<double>(a->count) / static_cast<double>(deepest->of) : 0;
    if (share < least) {
      least = share;
      g.letter_support = {a->count, deepest->of};
    }
  }
  for_each_ending(m, [&](const std::string& ending) {
    const auto it = accents_.find(ending);
    // A missing ending sends the walk on to the next shorter one, which holds the same answer if
    // lines() left the longer one out.
    if (it == accents_.end()) return false;
    const Answer* a = it->second.best();
    const std::size_t sp = a->value.find(' ');
    const int place = std::stoi(a->value.substr(0, sp));
    const std::string type = a->value.substr(sp + 1);
    // A short ending may have been learned from longer words: "-" with place 3 cannot serve a word
    // of 2 letters.
    if (place > n) return false;
    // The test looks at the written letter, so the letters must have been chosen before this walk:
    // и written as one letter or another may differ in being a vowel. A place on a consonant sends
    // the walk to a shorter ending.
    if (place > 0 && !is_vowel(static_cast<std::uint8_t>(g.letters[static_cast<std::size_t>(n - place)]))) return false;
    if (place > 0 && type != "none") {
      g.accent = n - place;
      g.type = type;
    }
    // An answer of no accent also ends the walk and reports its support, leaving the accent unset.
    g.accent_support = {a->count, it->second.of};
    return true;
  });
  // Within a word, an acute: a circumflex or a grave there marks a form
  // (the plural, the dual, a pronoun's) that neither an ending nor a stem
  // tells apart from its homographs, and on held-out books it was wrong more
  // often than right.
  auto plain_inside = [&] {
    if (g.accent >= 0 && g.accent < n - 1) g.type = "Acute";
  };
  if (stems) {
    // The word as the stems are keyed, ѿ ѯ ѱ as от кс пс, with the letter
    // of the word that each keyed letter stands in (-1: none that may take
    // the accent or another letter: the т of ѿ, the ѯ and the ѱ).
    std::string keyed;
    std::vector<int> from;
    for (int i = 0; i < n; ++i) {
      const char c = m[static_cast<std::size_t>(i)];
      if (c == 't' || c == 'x' || c == 'p') {
        keyed += c == 't' ? "\xEE\xF2" : c == 'x' ? "\xEA\xF1" : "\xEF\xF1";  // от, кс, пс
        from.push_back(c == 't' ? i : -1);
        from.push_back(-1);
      } else {
        keyed.push_back(c);
        from.push_back(i);
      }
    }
    const std::optional<StemAccent> stem = stems->find(keyed);
    // The stem's accent is an index into keyed; from leads back to the word. With ѿ at the start,
    // keyed index 2 is the word's letter 1.
    const int at = stem ? from[static_cast<std::size_t>(stem->accent)] : -1;
    if (at >= 0 && is_vowel(static_cast<std::uint8_t>(g.letters[static_cast<std::size_t>(at)]))) {
      // When both sources agree on the letter, the type found by the ending is kept and only the
      // support is replaced by the stem's.
      if (g.accent != at) {
        g.accent = at;
        g.type = stem->type;
      }
      g.accent_support = stem->support;
    }
    if (stem) {
      const std::string& written = stem->letters;
      // A first о takes the stem's spelling only when that is o or w; a zero, meaning no written
      // copy, changes nothing.
      if (!written.empty() && m[0] == '\xEE' && (written[0] == 'o' || written[0] == 'w')) {
        g.letters[0] = written[0];
        g.first_from_stem = true;
      }
      // Further in, the stem only turns a guessed w back into a plain о, never the other way
      // round. The first letter was settled above, so the loop starts at 1.
      for (std::size_t j = 1; j < written.size(); ++j) {
        const int i = from[j];
        if (i > 0 && g.letters[static_cast<std::size_t>(i)] == 'w' && written[j] == '\xEE')
          g.letters[static_cast<std::size_t>(i)] = '\xEE';
      }
    }
  }
  // Done last, because the stem may have moved the accent or brought its own type.
  plain_inside();
  return g;
}

std::vector<std::string> GuessModel::lines(const GuessModel* already) const {
  auto present = [&](const std::unordered_map<std::string, Node>* map, const std::string& key,
                     const std::string& value) {
    // An answer that the other model holds for the same key counts as present whatever its count,
    // even when it is not that model's best.
    if (!map) return false;
    const auto it = map->find(key);
    if (it == map->end()) return false;
    return std::any_of(it->second.answers.begin(), it->second.answers.end(),
                       [&](const Answer& a) { return a.value == value; });
  };
  std::vector<std::string> out;
  {
    std::vector<std::string> keys;
    for (const auto& [key, node] : accents_) {
      const Answer* a = node.best();
      // The ending one letter shorter (the whole word: all of its letters as an ending).
      std::string parent;
      if (key == "-")
        parent.clear();
      else if (key[0] == kStart)
        parent = "-" + key.substr(1);
      else
        parent = "-" + key.substr(2);
      // A record that answers as the next shorter ending does is redundant: if "-ab" and "-b" both
      // say "1 Acute", guess() gets the same answer from "-b". The bare "-" has no shorter one to
      // repeat.
      if (key != "-") {
        const auto p = accents_.find(parent);
        if (p != accents_.end() && p->second.best()->value == a->value) continue;
      }
      if (present(already ? &already->accents_ : nullptr, key, a->value)) continue;
      keys.push_back(key);
    }
    // The map has no fixed order, so the keys are sorted to give the same lines for the same
    // counts.
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys) {
      const Node& node = accents_.at(key);
      const Answer* a = node.best();
      // The value is itself two fields, place and type, which makes six in the line, as
      // read_guess_base() wants.
      out.push_back("a " + key + ' ' + a->value + ' ' + std::to_string(a->count) + ' ' + std::to_string(node.of));
    }
  }
  {
    std::vector<std::string> keys;
    for (const auto& [key, node] : letters_) {
      const Answer* a = node.best();
      const std::string_view window = std::string_view(key).substr(0, key.size() - 1);
      const int l = static_cast<unsigned char>(key.back()) - 1;
      // The window it grew from: the one before it in its chain, which grows
      // inside its own letters as it grows inside the word's.
      const int r = static_cast<int>(window.size()) - 1 - l;
      int parent_l = -1, parent_r = -1, last_l = -1, last_r = -1;
      bool reached = false;
      for_each_window(window, l, [&](int wl, int wr) {
        // for_each_window() cannot be stopped from inside, so the steps after the wanted window
        // are ignored; last_l and last_r then still hold the step before it.
        if (reached) return;
        if (wl == l && wr == r) {
          reached = true;
          parent_l = last_l;
          parent_r = last_r;
        }
        last_l = wl;
        last_r = wr;
      });
      // A window of one letter has no parent and is measured against the modern letter itself: о
      // answered by о is left out, since guess() keeps the letter anyway, while о answered by w is
      // written.
      std::string parent_value(1, window[static_cast<std::size_t>(l)]);
      if (parent_l >= 0) {
        const std::string_view parent =
            window.substr(static_cast<std::size_t>(l - parent_l), static_cast<std::size_t>(parent_l + parent_r + 1));
        const auto p = letters_.find(letter_key(parent, parent_l + 1));
        if (p != letters_.end()) parent_value = p->second.best()->value;
      }
      if (parent_value == a->value) continue;
      if (present(already ? &already->letters_ : nullptr, key, a->value)) continue;
      keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys) {
      const Node& node = letters_.at(key);
      const Answer* a = node.best();
      out.push_back("l " + key.substr(0, key.size() - 1) + ' ' +
                    std::to_string(static_cast<unsigned char>(key.back())) + ' ' + a->value + ' ' +
                    std::to_string(a->count) + ' ' + std::to_string(node.of));
    }
  }
  return out;
}

GuessModel read_guess_base(const std::string& path) {
  GuessModel model;
  std::error_code ec;
  // A missing base gives an empty model, from which guess() returns nothing.
  if (!std::filesystem::exists(path, ec)) return model;
  const bases::FileLines file = bases::read_lines(path);
  int number = 0;
  for (const std::string_view raw : file.lines) {
    ++number;
    if (raw.empty()) continue;
    auto bad = [&](std::string_view why) {
      return Error("Bad guess record (" + std::string(why) + "): '" + std::string(raw) + "'", path, number);
    };
    std::vector<std::string_view> f;
    // Two blanks in a row make an empty field, which is refused below instead of being skipped.
    for (std::size_t at = 0;;) {
      const std::size_t sp = raw.find(' ', at);
      f.push_back(raw.substr(at, sp == std::string_view::npos ? std::string_view::npos : sp - at));
      if (sp == std::string_view::npos) break;
      at = sp + 1;
    }
    if (f.size() != 6) throw bad("six fields wanted");
    for (const auto& field : f)
      if (field.empty()) throw bad("an empty field");
    auto number_of = [&](std::string_view text) -> std::int64_t {
      // Fifteen digits at most, so std::stoll cannot overflow; a sign is refused as well.
      if (text.size() > 15 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw bad("not a count");
      return std::stoll(std::string(text));
    };
    const std::int64_t count = number_of(f[4]), of = number_of(f[5]);
    // Keeps the share of a single record between 0 and 1.
    if (count > of) throw bad("a count above its total");
    const int place = static_cast<int>(number_of(f[2]));
    if (f[0] == "a") {
      const std::string ending(f[1]);
      if (ending[0] != '-' && !(ending[0] == kStart && ending.size() > 1)) throw bad("an ending starts with - or ^");
      const std::string type(f[3]);
      if (type != "Acute" && type != "Grave" && type != "Circumflex" && type != "none") throw bad("an accent type");
      if (place == 0 && type != "none") throw bad("an accent type without a place");
      model.add_accent(ending, place, type, count, of);
    } else if (f[0] == "l") {
      const std::string_view window = f[1];
      // The offset is checked before it is used to index the window below.
      if (place < 1 || place > static_cast<int>(window.size()) || window.size() > kWindowLetters)
        throw bad("an offset outside the window");
      const std::uint8_t letter = static_cast<std::uint8_t>(f[3][0]);
      const auto at = static_cast<std::size_t>(place - 1);
      const std::uint8_t before = at > 0 ? static_cast<std::uint8_t>(window[at - 1]) : 0;
      // The written letter must turn back into the window's own letter, given the one before it: w
      // passes over о, and v passes over в after а but over и after б. Otherwise guess() would
      // change the word, not its spelling.
      if (f[3].size() != 1 || modern_letter(letter, before) != cp1251::lower(static_cast<std::uint8_t>(window[at])) ||
          !kWrittenSeveralWays.contains(cp1251::lower(static_cast<std::uint8_t>(window[at]))))
        throw bad("a letter not written for the window's letter");
      model.add_letter(std::string(window), place, letter, count, of);
    } else {
      throw bad("a record is a or l");
    }
  }
  return model;
}

std::shared_ptr<const GuessModel> guess_base(const Database& db) {
  struct Entry {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    std::shared_ptr<const GuessModel> model;
  };
  struct Cache {
    std::mutex mutex;
    Entry entry;
  };
  Cache& kept = db.part<Cache>();
  const std::string path = db.path(kGuessBase);
  std::error_code ec;
  const bool present = std::filesystem::exists(path, ec);
  // The size and time are taken before the file is read. If it changes in between, the older stamp
  // is stored and the next call reads it again. A missing file has the stamp 0 and the default
  // time.
  const std::uintmax_t size = present ? std::filesystem::file_size(path, ec) : 0;
  const auto time = present ? std::filesystem::last_write_time(path, ec) : std::filesystem::file_time_type{};
  {
    const std::lock_guard<std::mutex> lock(kept.mutex);
    if (kept.entry.model && kept.entry.size == size && kept.entry.time == time) return kept.entry.model;
  }
  // Read without the lock, so a slow read holds nobody up. Two threads may both read the file;
  // each gets a whole model, and the last one stored is kept. Callers share ownership, so
  // replacing the entry leaves their model alive.
  auto model = std::make_shared<const GuessModel>(read_guess_base(path));
  const std::lock_guard<std::mutex> lock(kept.mutex);
  kept.entry = Entry{size, time, model};
  return model;
}

namespace {

// The index of the accent base of `db`, from the compiled image of its bases
// while that holds one made from the file as it is, else built and given to
// the image.
StemIndex compiled_stem_index(const Database& db, const std::string& path) {
  // The text changes when this file is compiled anew, so indexes stored by different builds carry
  // different kinds.
  static const std::string kind = std::string("stem-index 3 built ") + __DATE__ + " " + __TIME__;
  const std::string section = std::string(bases::kAccentBase) + " stems";
  bases_detail::BaseImage* image = db.image();
  // O_NONBLOCK keeps the open from waiting when the path is a FIFO; anything but a regular file
  // ends as an empty index below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return {};
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (image && regular) {
    if (const auto payload = image->find(section, kind, fd, st)) {
      // A payload that load() refuses is not an error: the index is then built from the base
      // again.
      if (auto loaded = StemIndex::load(*payload)) {
        ::close(fd);
        return std::move(*loaded);
      }
    }
  }
  ::close(fd);
  if (!regular) return {};
  const std::string data = read_file(path);
  StemIndex index = stem_index_of(data);
  struct stat after {};
  // The index is stored only if the path still names the same inode and its size equals the bytes
  // read; a base replaced or grown meanwhile would otherwise be paired with an index of older
  // text. The index is returned in either case.
  if (image && ::stat(path.c_str(), &after) == 0 && after.st_ino == st.st_ino &&
      static_cast<std::size_t>(after.st_size) == data.size())
    image->put(section, kind, after, data.size(), bases_detail::bytes_hash(data), index.save());
  return index;
}

}  // namespace

std::shared_ptr<const StemIndex> stem_index(const Database& db) {
  struct Cache {
    std::mutex mutex;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    std::shared_ptr<const StemIndex> index;
  };
  Cache& kept = db.part<Cache>();
  const std::string path = db.path(bases::kAccentBase);
  std::error_code ec;
  const bool present = std::filesystem::exists(path, ec);
  const std::uintmax_t size = present ? std::filesystem::file_size(path, ec) : 0;
  const auto time = present ? std::filesystem::last_write_time(path, ec) : std::filesystem::file_time_type{};
  {
    const std::lock_guard<std::mutex> lock(kept.mutex);
    if (kept.index && kept.size == size && kept.time == time) return kept.index;
  }
  // Built without the lock, as in guess_base(), and a missing base is remembered as an empty index
  // until its stamp changes.
  auto index = std::make_shared<const StemIndex>(present ? compiled_stem_index(db, path) : StemIndex{});
  const std::lock_guard<std::mutex> lock(kept.mutex);
  kept.size = size;
  kept.time = time;
  kept.index = index;
  return index;
}

}  // namespace rubrikon::guess
