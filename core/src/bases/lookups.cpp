#include "rubrikon/bases/lookups.h"

#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "bases/aho_corasick.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/base_index.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"

namespace rubrikon::bases {

namespace {

void upper_into(std::string& out, std::string_view word) {
  out.resize(word.size());
  for (std::size_t i = 0; i < word.size(); ++i)
    out[i] = static_cast<char>(cp1251::upper(static_cast<std::uint8_t>(word[i])));
}

// --- whole-word bases (accents, iat) ------------------------------------------

struct TransparentHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// For every key, the first line that has it: the key's later lines can never
// be reached by a look-up that stops at the first match.
struct KeyIndex {
  struct Line {
    std::int32_t number;  // 1-based
    std::uint32_t rest_offset, rest_length;  // what follows the key's space
  };
  std::string path;
  std::string data;
  std::unordered_map<std::string, Line, TransparentHash, std::equal_to<>> first;
  // A key's further lines, in file order, for the look-ups that want every
  // form of a word (homographs that differ by stress).
  std::unordered_map<std::string, std::vector<Line>, TransparentHash, std::equal_to<>> later;

  std::string_view rest(const Line& l) const { return std::string_view(data).substr(l.rest_offset, l.rest_length); }
};

KeyIndex build_key_index(const std::string& path, std::string data) {
  KeyIndex ix;
  ix.path = path;
  ix.data = std::move(data);
  const auto lines = split_lines(ix.data);
  ix.first.reserve(lines.size());
  std::string key;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto [head, rest] = split_field(lines[i]);
    if (head.empty()) continue;
    upper_into(key, head);
    const KeyIndex::Line line{static_cast<std::int32_t>(i + 1),
                              static_cast<std::uint32_t>(rest.data() - ix.data.data()),
                              static_cast<std::uint32_t>(rest.size())};
    if (!ix.first.try_emplace(key, line).second) ix.later[key].push_back(line);
  }
  return ix;
}

IndexCache<KeyIndex>& key_cache() {
  static IndexCache<KeyIndex> cache(build_key_index);
  return cache;
}

// Returns the first line holding `word`, or nullptr; `ix` keeps the index alive.
const KeyIndex::Line* find_key(const std::shared_ptr<const KeyIndex>& ix, std::string_view word) {
  thread_local std::string key;
  upper_into(key, word);
  const auto it = ix->first.find(std::string_view(key));
  return it == ix->first.end() ? nullptr : &it->second;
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
  const auto lines = split_lines(data);
  std::string key;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto [fragment, position] = split_field(lines[i]);
    if (fragment.empty()) continue;
    const auto line_no = static_cast<std::int32_t>(i + 1);
    FragmentIndex::Pattern p{line_no, 0, false, {}};
    try {
      p.letter_pos = to_int(position, path, line_no);
      if (p.letter_pos < 0 || p.letter_pos > static_cast<std::int32_t>(fragment.size()))
        continue;  // names no letter of the fragment
    } catch (const Error&) {
      p.malformed = true;
      p.position_text = std::string(position);
    }
    upper_into(key, fragment);
    if (ix.automaton.add(key).second) ix.patterns.push_back(std::move(p));
  }
  ix.automaton.finish();
  return ix;
}

IndexCache<FragmentIndex>& fragment_cache() {
  static IndexCache<FragmentIndex> cache(build_fragment_index);
  return cache;
}

// base_dir + name without a new string per look-up: a look-up runs for every
// word of a text.
const std::string& path_of(const std::string& base_dir, std::string_view name) {
  thread_local std::string path;
  path.assign(base_dir);
  path.append(name);
  return path;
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
  const std::string& path = path_of(base_dir, kAccentBase);
  const auto ix = key_cache().get(path);
  const KeyIndex::Line* line = find_key(ix, word);
  if (!line) return {};
  return accent_hit(*ix, *line);
}

std::vector<AccentHit> accent_forms(const std::string& base_dir, std::string_view word) {
  const std::string& path = path_of(base_dir, kAccentBase);
  const auto ix = key_cache().get(path);
  const KeyIndex::Line* line = find_key(ix, word);
  if (!line) return {};
  std::vector<AccentHit> forms{accent_hit(*ix, *line)};
  thread_local std::string key;
  upper_into(key, word);
  if (const auto it = ix->later.find(std::string_view(key)); it != ix->later.end())
    for (const auto& l : it->second) forms.push_back(accent_hit(*ix, l));
  return forms;
}

std::int32_t in_iat_base(const std::string& base_dir, std::string_view word) {
  const std::string& path = path_of(base_dir, kIatBase);
  const auto ix = key_cache().get(path);
  const KeyIndex::Line* line = find_key(ix, word);
  if (!line) return kNotInBase;
  return to_int(ix->rest(*line), path, line->number);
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
  const std::string& path = path_of(base_dir, letter_base_name(letter));
  const auto ix = fragment_cache().get(path);
  thread_local std::string upper;
  upper_into(upper, word);
  const auto hit = ix->automaton.smallest(upper);
  if (hit.id == bases_detail::AhoCorasick::kNone) return {};
  const auto& p = ix->patterns[static_cast<std::size_t>(hit.id)];
  if (p.malformed) to_int(p.position_text, path, p.line);  // throws the conversion error
  if (p.letter_pos == 0) return {0, 0};
  return {hit.start + 1, p.letter_pos};
}

std::uint64_t index_builds() { return key_cache().builds() + fragment_cache().builds(); }

}  // namespace rubrikon::bases
