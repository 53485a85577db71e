#include "rubrikon/bases/lookups.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "bases/aho_corasick.h"
#include "rubrikon/bases/base_check.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/base_index.h"
#include "rubrikon/char_classes.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"

namespace rubrikon::bases {

namespace {

// cp1251::upper as a table: the look-ups upper-case every word they are given.
struct UpperTable {
  std::uint8_t to[256];
  UpperTable() {
    for (int b = 0; b < 256; ++b) to[b] = cp1251::upper(static_cast<std::uint8_t>(b));
  }
};
const UpperTable& upper_table() {
  static const UpperTable t;
  return t;
}

void upper_into(std::string& out, std::string_view word) {
  const auto& t = upper_table().to;
  out.resize(word.size());
  for (std::size_t i = 0; i < word.size(); ++i) out[i] = static_cast<char>(t[static_cast<std::uint8_t>(word[i])]);
}

// FNV-1a, then a final mix so that the low bits, which pick the slot, depend
// on every byte.
std::uint32_t hash_of(std::string_view s) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (char c : s) h = (h ^ static_cast<std::uint8_t>(c)) * 0x100000001b3ull;
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h);
}

// --- the letters the passes write -----------------------------------------------

// Upper-cased word -> the same word with every letter that a pass writes read
// as the modern letter it came from, letter for letter (so a position in one
// is a position in the other): iat and є as е, fita as ф, omega and omikron
// as о, оу as у, ꙗ as я, zelo as з, decimal i as и, and igicsa as в after а
// or е, as и elsewhere. A converted word then finds the line of the word it
// was typed as, and converting a converted text asks nothing new.
void fold_into(std::string& out, std::string_view upper) {
  out.resize(upper.size());
  for (std::size_t i = 0; i < upper.size(); ++i) {
    auto c = static_cast<std::uint8_t>(upper[i]);
    switch (c) {
      case 0xDD: case 'E': c = 0xC5; break;  // iat, є -> Е
      case 'F': c = 0xD4; break;             // fita -> Ф
      case 'W': case 'O': c = 0xCE; break;   // omega, omikron -> О
      case 'U': c = 0xD3; break;             // оу -> У
      case 'Z': c = 0xDF; break;             // ꙗ -> Я
      case 'S': c = 0xC7; break;             // zelo -> З
      case 'I': c = 0xC8; break;             // decimal i -> И
      case 'V': {                            // igicsa -> В after А or Е, else И
        const auto before = i > 0 ? static_cast<std::uint8_t>(out[i - 1]) : 0;
        c = before == 0xC0 || before == 0xC5 ? 0xC2 : 0xC8;
        break;
      }
      default: break;
    }
    out[i] = static_cast<char>(c);
  }
}

// The bytes fold_into changes (each of them, always): a key without them
// folds to itself.
constexpr ByteSet kFolded{0xDD, 'E', 'F', 'W', 'O', 'U', 'Z', 'S', 'I', 'V'};
bool folds(std::string_view upper) {
  return std::any_of(upper.begin(), upper.end(), [](char c) { return kFolded.contains(c); });
}

// --- whole-word bases (accents, iat) ------------------------------------------

// For every key, the first line that has it: the key's later lines can never
// be reached by a look-up that stops at the first match.
//
// An open-addressing table (linear probing, at most half full) of slots that
// carry the key's hash, so that a probe for a word not in the base rarely
// looks further than the slot; the upper-cased keys lie together in `keys`.
// A base is looked up once per word of a text, and a node-based hash map
// spent most of that time in cache misses.
struct KeyIndex {
  struct Line {
    std::int32_t number = 0;  // 1-based; 0: an empty slot
    std::uint32_t hash = 0;
    std::uint32_t key_offset = 0, key_length = 0;    // in `keys`
    std::uint32_t rest_offset = 0, rest_length = 0;  // in `keys`: what followed the key's space
  };
  std::string path;
  std::string keys;  // each line's upper-cased key, then the rest of its line
  std::vector<Line> slots;  // a power of two
  std::size_t mask = 0;
  // A key's further lines in file order, by the slot of its first line, for
  // the look-ups that want every form of a word (homographs by stress).
  // Sorted by slot, file order kept within a slot: a flat table costs the
  // index build next to nothing when a large base repeats many keys.
  std::vector<std::pair<std::size_t, Line>> later;
  // By folded key (fold_into), the slot of the first line whose key folds to
  // it: asked only when a word's own spelling is in no line, so every word
  // the base spells as the text does is answered exactly as before.
  // Only keys that folding changes (those spelt with a written letter) are in
  // it: a key that folding leaves as it is folds to itself, so the main table
  // answers for it. An open-addressing table again, of the folded key's hash
  // and the slot of the first such line (folding keeps the length, so a key
  // is folded again to compare): every word the base does not spell as the
  // text does is asked here, and a node-based map of every key cost more than
  // the rest of the accent stage.
  struct Folded {
    std::uint32_t hash = 0;
    std::uint32_t slot = kNoSlot;
  };
  static constexpr std::uint32_t kNoSlot = 0xFFFFFFFF;
  std::vector<Folded> folded;
  std::size_t folded_mask = 0;

  const Line* find_folded(std::string_view folded_key) const {
    thread_local std::string other;
    const std::uint32_t h = hash_of(folded_key);
    for (std::size_t i = h & folded_mask;; i = (i + 1) & folded_mask) {
      const Folded& f = folded[i];
      if (f.slot == kNoSlot) return nullptr;
      if (f.hash != h) continue;
      const Line& l = slots[f.slot];
      if (l.key_length != folded_key.size()) continue;
      fold_into(other, std::string_view(keys).substr(l.key_offset, l.key_length));
      if (other == folded_key) return &l;
    }
  }

  std::string_view rest(const Line& l) const { return std::string_view(keys).substr(l.rest_offset, l.rest_length); }

  const Line* find(std::string_view upper_key) const {
    const std::uint32_t h = hash_of(upper_key);
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const Line& l = slots[i];
      if (l.number == 0) return nullptr;
      if (l.hash == h && l.key_length == upper_key.size() &&
          std::string_view(keys).substr(l.key_offset, l.key_length) == upper_key)
        return &l;
    }
  }
};

std::string_view file_name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

// A stable counting sort of `items` by their home slot (hash & mask), in two
// passes of the slot's bits. The records themselves are moved, not indexes
// to them: reading a table far larger than the caches in the order of a
// permutation cost a cache miss per record.
template <class T, class Hash>
void sort_by_home_slot(std::vector<T>& items, std::size_t mask, Hash&& hash) {
  int bits = 0;
  while ((std::size_t{1} << bits) <= mask) ++bits;
  const int low = bits / 2;
  std::vector<T> sorted(items.size());
  for (const auto& pass : {std::pair{0, low}, std::pair{low, bits - low}}) {
    // Plain copies: a lambda may not capture a structured binding in every compiler.
    const int shift = pass.first;
    const int width = pass.second;
    std::vector<std::uint32_t> count((std::size_t{1} << width) + 1, 0);
    const std::size_t digit_mask = (std::size_t{1} << width) - 1;
    const auto digit = [&](const T& t) { return ((hash(t) & mask) >> shift) & digit_mask; };
    for (const T& t : items) ++count[digit(t) + 1];
    for (std::size_t d = 1; d < count.size(); ++d) count[d] += count[d - 1];
    for (const T& t : items) sorted[count[digit(t)]++] = t;
    items.swap(sorted);
  }
}

// Every line's key is hashed first, in file order; the lines are then put in
// the table in the order of their home slots, so that the table, far larger
// than the caches, is written from one end to the other instead of at random.
// Lines with one key share their home slot and keep their file order there,
// so the first of them is the one placed and the others follow it in order.
KeyIndex build_key_index(const std::string& path, std::string data) {
  KeyIndex ix;
  ix.path = path;
  ix.keys.reserve(data.size());
  const std::string_view name = file_name_of(path);

  std::vector<KeyIndex::Line> candidates;
  candidates.reserve(data.size() / 16);
  std::string key;
  std::int32_t number = 0;
  for_each_line(data, path, [&](std::string_view line) {
    ++number;
    const auto [head, rest] = split_field(line);
    if (head.empty()) return;
    if (!wrong_line(name, line).empty()) return;  // a later line of the word may answer
    upper_into(key, head);
    // The key and the rest of its line side by side: a look-up that finds
    // the key reads its answer from the same cache line.
    const auto key_offset = static_cast<std::uint32_t>(ix.keys.size());
    ix.keys += key;
    const auto rest_offset = static_cast<std::uint32_t>(ix.keys.size());
    ix.keys += rest;
    candidates.push_back(KeyIndex::Line{number, hash_of(key), key_offset, static_cast<std::uint32_t>(key.size()),
                                        rest_offset, static_cast<std::uint32_t>(rest.size())});
  });
  std::size_t size = 16;
  while (size < candidates.size() * 2) size *= 2;
  ix.mask = size - 1;

  sort_by_home_slot(candidates, ix.mask, [](const KeyIndex::Line& c) { return c.hash; });

  ix.slots.resize(size);
  for (const KeyIndex::Line& c : candidates) {
    const std::string_view ck = std::string_view(ix.keys).substr(c.key_offset, c.key_length);
    std::size_t at = c.hash & ix.mask;
    bool seen = false;
    for (;; at = (at + 1) & ix.mask) {
      const KeyIndex::Line& l = ix.slots[at];
      if (l.number == 0) break;
      if (l.hash == c.hash && l.key_length == c.key_length &&
          std::string_view(ix.keys).substr(l.key_offset, l.key_length) == ck) {
        seen = true;
        break;
      }
    }
    if (seen) {
      const KeyIndex::Line& l = ix.slots[at];
      ix.later.emplace_back(
          at, KeyIndex::Line{c.number, c.hash, l.key_offset, l.key_length, c.rest_offset, c.rest_length});
      continue;
    }
    ix.slots[at] = c;
  }
  std::stable_sort(ix.later.begin(), ix.later.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Of the keys that folding changes and that fold alike, the one whose first
  // line comes first in the file.
  // The table is filled in the order of home slots, as the main one; which
  // of the keys that fold alike stays is decided by line number, whatever
  // the order.
  std::string folded, other;
  std::vector<KeyIndex::Folded> changed;
  for (std::size_t at = 0; at < ix.slots.size(); ++at) {
    const KeyIndex::Line& l = ix.slots[at];
    if (l.number == 0) continue;
    const std::string_view k = std::string_view(ix.keys).substr(l.key_offset, l.key_length);
    if (!folds(k)) continue;
    fold_into(folded, k);
    changed.push_back(KeyIndex::Folded{hash_of(folded), static_cast<std::uint32_t>(at)});
  }
  std::size_t folded_size = 16;
  while (folded_size < changed.size() * 2) folded_size *= 2;
  ix.folded.assign(folded_size, KeyIndex::Folded{});
  ix.folded_mask = folded_size - 1;
  sort_by_home_slot(changed, ix.folded_mask, [](const KeyIndex::Folded& c) { return c.hash; });
  for (const KeyIndex::Folded& c : changed) {
    const std::uint32_t h = c.hash, at = c.slot;
    const KeyIndex::Line& l = ix.slots[at];
    bool have_folded = false;
    for (std::size_t i = h & ix.folded_mask;; i = (i + 1) & ix.folded_mask) {
      KeyIndex::Folded& f = ix.folded[i];
      if (f.slot == KeyIndex::kNoSlot) {
        f = KeyIndex::Folded{h, at};
        break;
      }
      if (f.hash != h) continue;
      const KeyIndex::Line& o = ix.slots[f.slot];
      if (o.key_length != l.key_length) continue;
      if (!have_folded) fold_into(folded, std::string_view(ix.keys).substr(l.key_offset, l.key_length));
      have_folded = true;
      fold_into(other, std::string_view(ix.keys).substr(o.key_offset, o.key_length));
      if (other != folded) continue;
      if (l.number < o.number) f.slot = at;
      break;
    }
  }
  return ix;
}

IndexCache<KeyIndex>& key_cache() {
  static IndexCache<KeyIndex> cache(build_key_index);
  return cache;
}

// How a whole-word look-up reads the word. The accent base is keyed by the
// word as the accent stage sees it, before the iat stage; a converted text
// has iats and the other written letters by then, so its look-up reads them
// as the modern letters. The iat base keys every step of a word's chain in
// its written form, and a step not in the base is exactly what the manual
// stage must ask about: it is looked up as written.
enum class Reading { WrittenAsModern, AsWritten };

// Returns the first line holding `word`, or nullptr; `ix` keeps the index alive.
const KeyIndex::Line* find_key(const std::shared_ptr<const KeyIndex>& ix, std::string_view word,
                               Reading reading) {
  thread_local std::string key, folded;
  upper_into(key, word);
  if (const KeyIndex::Line* line = ix->find(key)) return line;
  if (reading == Reading::AsWritten) return nullptr;
  const bool changes = folds(key);
  if (changes) fold_into(folded, key);
  const std::string_view f = changes ? std::string_view(folded) : std::string_view(key);
  // The first line of all the keys that fold as the word does: the folded
  // spelling itself, and those spelt with written letters.
  const KeyIndex::Line* as_modern = changes ? ix->find(f) : nullptr;
  const KeyIndex::Line* as_written = ix->find_folded(f);
  if (!as_modern) return as_written;
  if (!as_written) return as_modern;
  return as_written->number < as_modern->number ? as_written : as_modern;
}

// --- fragment bases (fita, igicsa, omega, zelo) ----------------------------------

// One automaton pattern per distinct upper-cased fragment: its first usable
// line, since a later line with the same fragment matches exactly the same
// words and always loses. Patterns are numbered in file order, so the line a
// literal scan stops at is the smallest pattern occurring in the word.
struct FragmentIndex {
  struct Pattern {
    std::int32_t line;  // 1-based
    std::int32_t letter_pos;
    bool malformed;
    std::string position_text;  // for the error of a malformed line
  };
  std::string path;
  std::vector<Pattern> patterns;  // by automaton id
  bases_detail::AhoCorasick automaton;
};

FragmentIndex build_fragment_index(const std::string& path, std::string data) {
  FragmentIndex ix;
  ix.path = path;
  const std::string_view name = file_name_of(path);
  std::string key;
  std::int32_t line_no = 0;
  for_each_line(data, path, [&](std::string_view line) {
    ++line_no;
    const auto [fragment, position] = split_field(line);
    if (fragment.empty()) return;
    if (!wrong_line(name, line).empty()) return;
    FragmentIndex::Pattern p{line_no, 0, false, {}};
    try {
      p.letter_pos = to_int(position, path, line_no);
      if (p.letter_pos < 0 || p.letter_pos > static_cast<std::int32_t>(fragment.size()))
        return;  // names no letter of the fragment
    } catch (const Error&) {
      p.malformed = true;
      p.position_text = std::string(position);
    }
    upper_into(key, fragment);
    if (ix.automaton.add(key).second) ix.patterns.push_back(std::move(p));
  });
  ix.automaton.finish();
  return ix;
}

IndexCache<FragmentIndex>& fragment_cache() {
  static IndexCache<FragmentIndex> cache(build_fragment_index);
  return cache;
}


}  // namespace

namespace {

AccentHit accent_hit(const KeyIndex& ix, const KeyIndex::Line& line) {
  const auto [position, type] = split_field(ix.rest(line));
  AccentHit hit;
  hit.position = to_int(position, ix.path, line.number);
  hit.type = std::string(type.substr(0, 10));
  return hit;
}

}  // namespace

AccentHit in_base(const std::string& base_dir, std::string_view word) {
  const auto& ix = key_cache().get(base_dir, kAccentBase);
  const KeyIndex::Line* line = find_key(ix, word, Reading::WrittenAsModern);
  if (!line) return {};
  return accent_hit(*ix, *line);
}

std::vector<AccentHit> accent_forms(const std::string& base_dir, std::string_view word) {
  const auto& ix = key_cache().get(base_dir, kAccentBase);
  const KeyIndex::Line* line = find_key(ix, word, Reading::WrittenAsModern);
  if (!line) return {};
  std::vector<AccentHit> forms{accent_hit(*ix, *line)};
  const auto slot = static_cast<std::size_t>(line - ix->slots.data());
  auto it = std::lower_bound(ix->later.begin(), ix->later.end(), slot,
                             [](const auto& entry, std::size_t s) { return entry.first < s; });
  for (; it != ix->later.end() && it->first == slot; ++it) forms.push_back(accent_hit(*ix, it->second));
  return forms;
}

std::int32_t in_iat_base(const std::string& base_dir, std::string_view word) {
  const auto& ix = key_cache().get(base_dir, kIatBase);
  const KeyIndex::Line* line = find_key(ix, word, Reading::AsWritten);
  if (!line) return kNotInBase;
  return to_int(ix->rest(*line), ix->path, line->number);
}

std::string_view letter_base_name(std::uint8_t letter) {
  switch (letter) {
    case 0xF4: case 0xD4: return kFitaBase;
    case 0xE2: case 0xC2: return kIgicsaBase;
    case 0xEE: case 0xCE: return kOmegaBase;
    case 0xF1: case 0xD1: return kZeloBase;
    default: throw std::invalid_argument("in_bukva_base: no letter base for this code");
  }
}

LetterHit in_bukva_base(const std::string& base_dir, std::string_view word, std::uint8_t letter) {
  const auto& ix = fragment_cache().get(base_dir, letter_base_name(letter));
  thread_local std::string upper;
  upper_into(upper, word);
  const auto hit = ix->automaton.smallest(upper);
  if (hit.id == bases_detail::AhoCorasick::kNone) return {};
  const auto& p = ix->patterns[static_cast<std::size_t>(hit.id)];
  if (p.malformed) to_int(p.position_text, ix->path, p.line);  // throws the conversion error
  if (p.letter_pos == 0) return {0, 0};
  return {hit.start + 1, p.letter_pos};
}

std::uint64_t index_builds() { return key_cache().builds() + fragment_cache().builds(); }

}  // namespace rubrikon::bases
