#include "rubrikon/bases/lookups.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "bases/aho_corasick.h"
#include "bases/base_image.h"
#include "bases/skipped_lines.h"
#include "rubrikon/bases/base_check.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/base_index.h"
#include "rubrikon/char_classes.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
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

// Eight bytes at a time, then a final mix so that the low bits, which pick
// the slot, depend on every byte: a byte at a time was a chain of multiplies
// per key that every index build and look-up waited on.
std::uint32_t hash_of(std::string_view s) {
  std::uint64_t h = 0x9e3779b97f4a7c15ull ^ s.size();
  const char* p = s.data();
  std::size_t n = s.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xbf58476d1ce4e5b9ull;
    h ^= h >> 31;
  }
  if (n > 0) {
    std::uint64_t w = 0;
    for (std::size_t k = 0; k < n; ++k) w |= std::uint64_t{static_cast<std::uint8_t>(p[k])} << (8 * k);
    h = (h ^ w) * 0x94d049bb133111ebull;
    h ^= h >> 29;
  }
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
      case 0xDD:
      case 'E':
        c = 0xC5;
        break;  // iat, є -> Е
      case 'F':
        c = 0xD4;
        break;  // fita -> Ф
      case 'W':
      case 'O':
        c = 0xCE;
        break;  // omega, omikron -> О
      case 'U':
        c = 0xD3;
        break;  // оу -> У
      case 'Z':
        c = 0xDF;
        break;  // ꙗ -> Я
      case 'S':
        c = 0xC7;
        break;  // zelo -> З
      case 'I':
        c = 0xC8;
        break;     // decimal i -> И
      case 'V': {  // igicsa -> В after А or Е, else И
        const auto before = i > 0 ? static_cast<std::uint8_t>(out[i - 1]) : 0;
        c = before == 0xC0 || before == 0xC5 ? 0xC2 : 0xC8;
        break;
      }
      default:
        break;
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
// An open-addressing table (linear probing, at most half full) of slots of
// eight bytes: the key's hash, so that a probe for a word not in the base
// rarely looks further than the slot, and where the line's record starts.
// A record holds the line's number, its upper-cased key and the rest of the
// line side by side, so a look-up that finds its key reads the answer from
// the cache line it compared the key in, and the table of a base of 200,000
// lines is small enough for the caches to keep much of it. A base is looked
// up once per word of a text, and a node-based hash map spent most of that
// time in cache misses.
struct KeyIndex {
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t record = kNone;  // offset in `records`; kNone: an empty slot
  };
  // A line as a look-up reads it; first kNone: no line.
  struct Line {
    std::uint32_t first = kNone;  // the record of the first line of its key
    std::int32_t number = 0;      // 1-based
    std::string_view rest;        // what followed the key's space
  };
  static constexpr std::size_t kHead = 12;  // a record's number, key length and rest length

  std::string path;
  std::uint64_t skipped = 0;  // wrong lines passed over
  // What the look-ups read: the tables an index built from the text owns
  // (own_*), or the same tables where they stand in the compiled image.
  std::string_view records;
  std::span<const Slot> slots;  // a power of two
  std::size_t mask = 0;
  // A key's further lines in file order, by the record of its first line, for
  // the look-ups that want every form of a word (homographs by stress):
  // first record, record. Sorted by the first, file order kept within one: a
  // flat table costs the index build next to nothing when a large base
  // repeats many keys.
  std::span<const std::pair<std::uint32_t, std::uint32_t>> later;
  // By folded key (fold_into), the record of the first line whose key folds to
  // it: asked only when a word's own spelling is in no line, so every word
  // the base spells as the text does is answered exactly as before.
  // Only keys that folding changes (those spelt with a written letter) are in
  // it: a key that folding leaves as it is folds to itself, so the main table
  // answers for it. An open-addressing table again, of the folded key's hash
  // and the record of the first such line (folding keeps the length, so a key
  // is folded again to compare): every word the base does not spell as the
  // text does is asked here, and a node-based map of every key cost more than
  // the rest of the accent stage.
  struct Folded {
    std::uint32_t hash = 0;
    std::uint32_t record = kNone;
  };
  std::span<const Folded> folded;
  std::size_t folded_mask = 0;

  // The tables of an index built from the text: vectors, whose bytes stay
  // where they are when the index is moved, so the views above stay true.
  std::vector<char> own_records;
  std::vector<Slot> own_slots;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> own_later;
  std::vector<Folded> own_folded;
  void bind() {
    records = std::string_view(own_records.data(), own_records.size());
    slots = own_slots;
    later = own_later;
    folded = own_folded;
  }
  KeyIndex() = default;
  KeyIndex(KeyIndex&&) = default;
  KeyIndex& operator=(KeyIndex&&) = default;

  std::uint32_t field(std::uint32_t record, int k) const {
    std::uint32_t v;
    std::memcpy(&v, records.data() + record + 4 * k, 4);
    return v;
  }
  std::string_view key_of(std::uint32_t record) const {
    return std::string_view(records).substr(record + kHead, field(record, 1));
  }
  Line line(std::uint32_t record, std::uint32_t first) const {
    const std::uint32_t key_length = field(record, 1);
    return {first, static_cast<std::int32_t>(field(record, 0)),
            std::string_view(records).substr(record + kHead + key_length, field(record, 2))};
  }
  // Appends a line's record; returns its offset.
  std::uint32_t add_record(std::int32_t number, std::string_view key, std::string_view rest) {
    const auto at = static_cast<std::uint32_t>(own_records.size());
    const std::uint32_t head[3] = {static_cast<std::uint32_t>(number), static_cast<std::uint32_t>(key.size()),
                                   static_cast<std::uint32_t>(rest.size())};
    const char* h = reinterpret_cast<const char*>(head);
    own_records.insert(own_records.end(), h, h + sizeof head);
    own_records.insert(own_records.end(), key.begin(), key.end());
    own_records.insert(own_records.end(), rest.begin(), rest.end());
    return at;
  }

  Line find_folded(std::string_view folded_key) const {
    thread_local std::string other;
    const std::uint32_t h = hash_of(folded_key);
    for (std::size_t i = h & folded_mask;; i = (i + 1) & folded_mask) {
      const Folded& f = folded[i];
      if (f.record == kNone) return {};
      if (f.hash != h) continue;
      const std::string_view k = key_of(f.record);
      if (k.size() != folded_key.size()) continue;
      fold_into(other, k);
      if (other == folded_key) return line(f.record, f.record);
    }
  }

  Line find(std::string_view upper_key) const {
    const std::uint32_t h = hash_of(upper_key);
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& s = slots[i];
      if (s.record == kNone) return {};
      if (s.hash == h && key_of(s.record) == upper_key) return line(s.record, s.record);
    }
  }
};

std::string_view file_name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

// A stable counting sort of `items` by their home slot (hash & mask), in
// passes of at most seven of the slot's bits, so that the records written in
// one pass go to few enough places at once to stay in the first-level cache.
// The records themselves are moved, not indexes to them: reading a table far
// larger than the caches in the order of a permutation cost a cache miss per
// record.
template <class T, class Hash>
void sort_by_home_slot(std::vector<T>& items, std::size_t mask, Hash&& hash) {
  int bits = 0;
  while ((std::size_t{1} << bits) <= mask) ++bits;
  const int passes = (bits + 6) / 7;
  std::vector<T> sorted(items.size());
  for (int k = 0, shift = 0; k < passes; ++k) {
    const int width = (bits - shift + (passes - k) - 1) / (passes - k);
    std::vector<std::uint32_t> count((std::size_t{1} << width) + 1, 0);
    const std::size_t digit_mask = (std::size_t{1} << width) - 1;
    const auto digit = [&](const T& t) { return ((hash(t) & mask) >> shift) & digit_mask; };
    for (const T& t : items) ++count[digit(t) + 1];
    for (std::size_t d = 1; d < count.size(); ++d) count[d] += count[d - 1];
    for (const T& t : items) sorted[count[digit(t)]++] = t;
    items.swap(sorted);
    shift += width;
  }
}

// Every line's key is hashed first, in file order; the lines are then put in
// the table in the order of their home slots, so that the table is written
// from one end to the other instead of at random. Lines with one key share
// their home slot and keep their file order there, so the first of them is
// the one placed and the others follow it in order.
KeyIndex build_key_index(const std::string& path, std::string data) {
  KeyIndex ix;
  ix.path = path;
  ix.own_records.reserve(data.size() + data.size() / 2);
  const std::string_view name = file_name_of(path);

  std::vector<KeyIndex::Slot> candidates;
  candidates.reserve(data.size() / 16);
  // The lines whose keys folding changes, with the folded key's hash, taken
  // while the key is at hand: going back to the records later, in the order
  // of the table, cost a cache miss per line.
  std::vector<KeyIndex::Folded> changed;
  std::string key, folded, other;
  std::int32_t number = 0;
  for_each_line(data, path, [&](std::string_view line) {
    ++number;
    // Counted as the check counts them, lines without a key too.
    if (passed_over(name, line)) {
      ++ix.skipped;
      return;  // a later line of the word may answer
    }
    const auto [head, rest] = split_field(line);
    if (head.empty()) return;
    upper_into(key, head);
    const std::uint32_t record = ix.add_record(number, key, rest);
    candidates.push_back(KeyIndex::Slot{hash_of(key), record});
    if (folds(key)) {
      fold_into(folded, key);
      changed.push_back(KeyIndex::Folded{hash_of(folded), record});
    }
  });
  std::size_t size = 16;
  while (size < candidates.size() * 2) size *= 2;
  ix.mask = size - 1;

  sort_by_home_slot(candidates, ix.mask, [](const KeyIndex::Slot& c) { return c.hash; });

  ix.bind();  // the records are whole: the placement compares their keys
  ix.own_slots.resize(size);
  for (const KeyIndex::Slot& c : candidates) {
    // The records are read only for an equal hash: the placement goes
    // through the table in order, and the records lie in file order.
    std::size_t at = c.hash & ix.mask;
    bool seen = false;
    for (;; at = (at + 1) & ix.mask) {
      const KeyIndex::Slot& l = ix.own_slots[at];
      if (l.record == KeyIndex::kNone) break;
      if (l.hash == c.hash && ix.key_of(l.record) == ix.key_of(c.record)) {
        seen = true;
        break;
      }
    }
    if (seen) {
      ix.own_later.emplace_back(ix.own_slots[at].record, c.record);
      continue;
    }
    ix.own_slots[at] = c;
  }
  candidates = {};
  std::stable_sort(ix.own_later.begin(), ix.own_later.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Of the keys that folding changes and that fold alike, the one whose first
  // line comes first in the file: the smallest line number of all the lines
  // that fold alike, which is always the first line of its own key. The
  // table is filled in the order of home slots, as the main one; which line
  // stays is decided by line number, whatever the order.
  std::size_t folded_size = 16;
  while (folded_size < changed.size() * 2) folded_size *= 2;
  ix.own_folded.assign(folded_size, KeyIndex::Folded{});
  ix.folded_mask = folded_size - 1;
  sort_by_home_slot(changed, ix.folded_mask, [](const KeyIndex::Folded& c) { return c.hash; });
  for (const KeyIndex::Folded& c : changed) {
    bool have_folded = false;
    for (std::size_t i = c.hash & ix.folded_mask;; i = (i + 1) & ix.folded_mask) {
      KeyIndex::Folded& f = ix.own_folded[i];
      if (f.record == KeyIndex::kNone) {
        f = c;
        break;
      }
      if (f.hash != c.hash) continue;
      const std::string_view k = ix.key_of(c.record), o = ix.key_of(f.record);
      if (o.size() != k.size()) continue;
      if (!have_folded) fold_into(folded, k);
      have_folded = true;
      fold_into(other, o);
      if (other != folded) continue;
      if (ix.field(c.record, 0) < ix.field(f.record, 0)) f.record = c.record;
      break;
    }
  }
  ix.bind();
  return ix;
}

// How a whole-word look-up reads the word. The accent base is keyed by the
// word as the accent stage sees it, before the iat stage; a converted text
// has iats and the other written letters by then, so its look-up reads them
// as the modern letters. The iat base keys every step of a word's chain in
// its written form, and a step not in the base is exactly what the manual
// stage must ask about: it is looked up as written.
enum class Reading { WrittenAsModern, AsWritten };

// Returns the first line holding `word` (first kNone: none).
KeyIndex::Line find_key(const KeyIndex& ix, std::string_view word, Reading reading) {
  thread_local std::string key, folded;
  upper_into(key, word);
  if (const KeyIndex::Line line = ix.find(key); line.first != KeyIndex::kNone) return line;
  if (reading == Reading::AsWritten) return {};
  const bool changes = folds(key);
  if (changes) fold_into(folded, key);
  const std::string_view f = changes ? std::string_view(folded) : std::string_view(key);
  // The first line of all the keys that fold as the word does: the folded
  // spelling itself, and those spelt with written letters.
  const KeyIndex::Line as_modern = changes ? ix.find(f) : KeyIndex::Line{};
  const KeyIndex::Line as_written = ix.find_folded(f);
  if (as_modern.first == KeyIndex::kNone) return as_written;
  if (as_written.first == KeyIndex::kNone) return as_modern;
  return as_written.number < as_modern.number ? as_written : as_modern;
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
  std::uint64_t skipped = 0;      // wrong lines passed over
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
    if (passed_over(name, line)) {
      ++ix.skipped;
      return;
    }
    const auto [fragment, position] = split_field(line);
    if (fragment.empty()) return;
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

// --- the compiled image -----------------------------------------------------------

// The layouts of the indexes in the compiled image. The build's date and time
// are part of them, so that an image is never read by a program built from
// other sources, whose indexes may hold other things.
const std::string kImageBuild = std::string(" built ") + __DATE__ + " " + __TIME__;

std::string save_key_index(const KeyIndex& ix) {
  bases_detail::ImageWriter w;
  w.put(ix.skipped);
  w.put_bytes(ix.records);
  w.put_array(ix.slots.data(), ix.slots.size());
  w.put(static_cast<std::uint64_t>(ix.mask));
  w.put_array(ix.later.data(), ix.later.size());
  w.put_array(ix.folded.data(), ix.folded.size());
  w.put(static_cast<std::uint64_t>(ix.folded_mask));
  return w.take();
}

std::optional<KeyIndex> load_key_index(const std::string& path, std::string_view payload) {
  bases_detail::ImageReader r(payload);
  KeyIndex ix;
  ix.path = path;
  ix.skipped = r.get<std::uint64_t>();
  // Read where they stand in the image, which lives as long as the database.
  ix.records = r.get_bytes_view();
  ix.slots = r.get_view<KeyIndex::Slot>();
  ix.mask = static_cast<std::size_t>(r.get<std::uint64_t>());
  ix.later = r.get_view<std::pair<std::uint32_t, std::uint32_t>>();
  ix.folded = r.get_view<KeyIndex::Folded>();
  ix.folded_mask = static_cast<std::size_t>(r.get<std::uint64_t>());
  if (!r.whole()) return std::nullopt;
  // The tables are powers of two their masks index, and every record they
  // name starts inside `records` with room for its head (a look-up reads no
  // further than the lengths there say, within `records`). The section's
  // hash has already vouched for the bytes.
  const auto table = [&](auto slots, std::size_t mask) {
    if (slots.empty() || mask + 1 != slots.size() || (slots.size() & mask) != 0) return false;
    for (const auto& s : slots)
      if (s.record != KeyIndex::kNone &&
          (s.record > ix.records.size() || ix.records.size() - s.record < KeyIndex::kHead))
        return false;
    return true;
  };
  if (!table(ix.slots, ix.mask) || !table(ix.folded, ix.folded_mask)) return std::nullopt;
  for (const auto& entry : ix.later)
    if (entry.second > ix.records.size() || ix.records.size() - entry.second < KeyIndex::kHead) return std::nullopt;
  return ix;
}

std::string save_fragment_index(const FragmentIndex& ix) {
  bases_detail::ImageWriter w;
  w.put(ix.skipped);
  w.put(static_cast<std::uint64_t>(ix.patterns.size()));
  for (const auto& p : ix.patterns) {
    w.put(p.line);
    w.put(p.letter_pos);
    w.put(static_cast<std::uint8_t>(p.malformed));
    w.put_bytes(p.position_text);
  }
  ix.automaton.save(w);
  return w.take();
}

std::optional<FragmentIndex> load_fragment_index(const std::string& path, std::string_view payload) {
  bases_detail::ImageReader r(payload);
  FragmentIndex ix;
  ix.path = path;
  ix.skipped = r.get<std::uint64_t>();
  const auto n = r.get<std::uint64_t>();
  if (n > payload.size()) return std::nullopt;
  ix.patterns.reserve(static_cast<std::size_t>(n));
  for (std::uint64_t i = 0; i < n && r.ok(); ++i) {
    FragmentIndex::Pattern p{};
    p.line = r.get<std::int32_t>();
    p.letter_pos = r.get<std::int32_t>();
    p.malformed = r.get<std::uint8_t>() != 0;
    p.position_text = r.get_bytes();
    ix.patterns.push_back(std::move(p));
  }
  if (!ix.automaton.load(r) || !r.whole()) return std::nullopt;
  if (static_cast<std::size_t>(ix.automaton.pattern_count()) != ix.patterns.size()) return std::nullopt;
  return ix;
}

// The indexes a database keeps for its look-ups, taken from its compiled
// image where that holds them.
template <class Index>
auto note_skipped_of(const Database& db) {
  return [&db](const std::string& path, const Index& ix, const struct stat& st) {
    bases_detail::note_skipped(db, file_name_of(path), st, static_cast<std::size_t>(ix.skipped));
  };
}

struct LookupIndexes {
  explicit LookupIndexes(const Database& db)
      : keys(build_key_index,
             {"key-index 1" + kImageBuild, save_key_index, load_key_index, note_skipped_of<KeyIndex>(db)}, db.image()),
        fragments(build_fragment_index,
                  {"fragment-index 1" + kImageBuild, save_fragment_index, load_fragment_index,
                   note_skipped_of<FragmentIndex>(db)},
                  db.image()) {}
  IndexCache<KeyIndex> keys;
  IndexCache<FragmentIndex> fragments;
};

IndexCache<KeyIndex>& key_cache(const Database& db) { return db.part<LookupIndexes>().keys; }
IndexCache<FragmentIndex>& fragment_cache(const Database& db) { return db.part<LookupIndexes>().fragments; }

}  // namespace

namespace {

AccentHit accent_hit(const KeyIndex& ix, const KeyIndex::Line& line) {
  const auto [position, type] = split_field(line.rest);
  AccentHit hit;
  hit.position = to_int(position, ix.path, line.number);
  hit.type = std::string(type.substr(0, 10));
  return hit;
}

}  // namespace

AccentHit in_base(const Database& db, std::string_view word) {
  const auto& ix = key_cache(db).get(db.dir(), kAccentBase);
  const KeyIndex::Line line = find_key(*ix, word, Reading::WrittenAsModern);
  if (line.first == KeyIndex::kNone) return {};
  return accent_hit(*ix, line);
}

std::vector<AccentHit> accent_forms(const Database& db, std::string_view word) {
  const auto& ix = key_cache(db).get(db.dir(), kAccentBase);
  const KeyIndex::Line line = find_key(*ix, word, Reading::WrittenAsModern);
  if (line.first == KeyIndex::kNone) return {};
  std::vector<AccentHit> forms{accent_hit(*ix, line)};
  auto it = std::lower_bound(ix->later.begin(), ix->later.end(), line.first,
                             [](const auto& entry, std::uint32_t s) { return entry.first < s; });
  for (; it != ix->later.end() && it->first == line.first; ++it)
    forms.push_back(accent_hit(*ix, ix->line(it->second, line.first)));
  return forms;
}

std::int32_t in_iat_base(const Database& db, std::string_view word) {
  const auto& ix = key_cache(db).get(db.dir(), kIatBase);
  const KeyIndex::Line line = find_key(*ix, word, Reading::AsWritten);
  if (line.first == KeyIndex::kNone) return kNotInBase;
  return to_int(line.rest, ix->path, line.number);
}

std::string_view letter_base_name(std::uint8_t letter) {
  switch (letter) {
    case 0xF4:
    case 0xD4:
      return kFitaBase;
    case 0xE2:
    case 0xC2:
      return kIgicsaBase;
    case 0xEE:
    case 0xCE:
      return kOmegaBase;
    case 0xF1:
    case 0xD1:
      return kZeloBase;
    default:
      throw std::invalid_argument("in_bukva_base: no letter base for this code");
  }
}

LetterHit in_bukva_base(const Database& db, std::string_view word, std::uint8_t letter) {
  const auto& ix = fragment_cache(db).get(db.dir(), letter_base_name(letter));
  thread_local std::string upper;
  upper_into(upper, word);
  const auto hit = ix->automaton.smallest(upper);
  if (hit.id == bases_detail::AhoCorasick::kNone) return {};
  const auto& p = ix->patterns[static_cast<std::size_t>(hit.id)];
  if (p.malformed) to_int(p.position_text, ix->path, p.line);  // throws the conversion error
  if (p.letter_pos == 0) return {0, 0};
  return {hit.start + 1, p.letter_pos};
}

std::uint64_t index_builds(const Database& db) { return key_cache(db).builds() + fragment_cache(db).builds(); }

}  // namespace rubrikon::bases
