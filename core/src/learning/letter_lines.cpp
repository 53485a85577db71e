#include "learning/letter_lines.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

#include "bases/aho_corasick.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"

namespace rubrikon::learning_detail {

namespace {

constexpr int kMaxLookups = 6;  // look-ups per step and word in the titles pass

// The letter steps of the titles pass, in their order (kFita ... kZelo).
struct Step {
  std::string_view triggers;  // the step runs only on a word holding one of these
  char small, capital;        // what the step writes; `small` also masks its copy
};
constexpr Step kSteps[kLetterBases] = {
    {"\xF4\xD4", 'f', 'F'},          // fita: ф Ф
    {"\xE2\xC2\xE8\xC8", 'v', 'V'},  // igicsa: в В и И
    {"\xEE\xCE\x6F\x4F", 'w', 'W'},  // omega: о О o O
    {"\xE7\xC7", 's', 'S'},          // zelo: з З
};

using bases_detail::AhoCorasick;

// One state of a word's walk through a step: the word with the letters
// placed so far masked, upper-cased for matching and as it is written.
struct State {
  std::string upper, lower;
  void mask(std::size_t at, char small) {
    lower[at] = small;
    upper[at] = static_cast<char>(cp1251::upper(static_cast<std::uint8_t>(small)));
  }
};

struct Walk {
  bool reachable = true;
  std::vector<std::string> own;  // "STATE POSITION" lines
  std::optional<State> stop;     // the state the walk must stop at, when it is looked up
};

}  // namespace

struct LetterModel::Existing {
  struct Pattern {
    std::int32_t letter_pos = 0;
    bool malformed = false;
  };
  std::vector<Pattern> patterns;  // by automaton id, that is in file order
  AhoCorasick automaton;
};

LetterModel::LetterModel(const ExistingBases& existing) {
  for (int b = 0; b < kLetterBases; ++b) {
    auto ix = std::make_unique<Existing>();
    std::string key;
    // As the look-up reads the base: the first line of each fragment, a line
    // whose position names no letter of its fragment skipped.
    for (const auto line : bases::split_lines(existing.letters[static_cast<std::size_t>(b)],
                                              existing.letter_paths[static_cast<std::size_t>(b)])) {
      const auto [fragment, position] = bases::split_field(line);
      if (fragment.empty()) continue;
      Existing::Pattern p;
      try {
        p.letter_pos = bases::to_int(position, {}, 0);
        if (p.letter_pos < 0 || p.letter_pos > static_cast<std::int32_t>(fragment.size())) continue;
      } catch (const Error&) {
        p.malformed = true;
      }
      key = cp1251::uc(fragment);
      if (ix->automaton.add(key).second) ix->patterns.push_back(p);
    }
    ix->automaton.finish();
    existing_[static_cast<std::size_t>(b)] = std::move(ix);
  }
}

LetterModel::~LetterModel() = default;

namespace {

Walk walk(const Step& step, const AhoCorasick& automaton, const std::vector<std::int32_t>& letter_pos,
          const std::vector<bool>& malformed, const LetterWord& w) {
  Walk out;
  if (w.collected.find_first_of(step.triggers) == std::string::npos) return out;
  std::vector<std::size_t> wanted;
  for (std::size_t i = 0; i < w.target.size(); ++i)
    if (w.target[i] == step.small || w.target[i] == step.capital) wanted.push_back(i);

  State s{cp1251::uc(w.collected), w.collected};
  for (int n = 0; n < kMaxLookups; ++n) {
    const auto hit = automaton.smallest(s.upper);
    if (hit.id != AhoCorasick::kNone) {
      const auto id = static_cast<std::size_t>(hit.id);
      // A line of the base decides: a malformed number fails the look-up, a
      // 0 ends the step, any other names the letter.
      if (malformed[id] || letter_pos[id] == 0) {
        out.reachable = wanted.empty();
        return out;
      }
      const auto at = static_cast<std::size_t>(hit.start + letter_pos[id] - 1);
      const auto it = std::find(wanted.begin(), wanted.end(), at);
      if (it == wanted.end()) {
        out.reachable = false;
        return out;
      }
      wanted.erase(it);
      s.mask(at, step.small);
      continue;
    }
    if (wanted.empty()) {
      out.stop = s;
      return out;
    }
    const std::size_t at = wanted.front();
    out.own.push_back(s.lower + ' ' + std::to_string(at + 1));
    wanted.erase(wanted.begin());
    s.mask(at, step.small);
  }
  // Six look-ups made: the step ends here whatever the bases hold.
  out.reachable = wanted.empty();
  return out;
}

}  // namespace

LetterLines LetterModel::lines_for(const std::vector<LetterWord>& words) const {
  LetterLines out;
  out.reachable.assign(words.size(), true);
  out.lines_of.assign(words.size(), 0);
  std::array<std::vector<Walk>, kLetterBases> walks;
  for (int b = 0; b < kLetterBases; ++b) {
    const Existing& ix = *existing_[static_cast<std::size_t>(b)];
    std::vector<std::int32_t> letter_pos;
    std::vector<bool> malformed;
    for (const auto& p : ix.patterns) {
      letter_pos.push_back(p.letter_pos);
      malformed.push_back(p.malformed);
    }
    auto& wb = walks[static_cast<std::size_t>(b)];
    wb.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
      wb.push_back(walk(kSteps[b], ix.automaton, letter_pos, malformed, words[i]));
      if (!wb.back().reachable) out.reachable[i] = false;
    }
  }

  for (int b = 0; b < kLetterBases; ++b) {
    auto& wb = walks[static_cast<std::size_t>(b)];
    // Every line learnt for this base, longest fragment first; among equal
    // lengths no two fragments are equal, so their order does not matter
    // and the words' order is kept.
    struct Line {
      std::string text;
      std::size_t fragment_length;
      std::size_t word;
    };
    std::vector<Line> lines;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (!out.reachable[i]) continue;
      for (auto& l : wb[i].own) {
        const std::size_t length = l.find(' ');
        lines.push_back({std::move(l), length, i});
      }
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& c) { return a.fragment_length > c.fragment_length; });

    AhoCorasick learnt;
    for (const auto& l : lines) learnt.add(cp1251::uc(std::string_view(l.text).substr(0, l.fragment_length)));
    learnt.finish();
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (!out.reachable[i] || !wb[i].stop) continue;
      const State& s = *wb[i].stop;
      if (learnt.smallest(s.upper).id != AhoCorasick::kNone) lines.push_back({s.lower + " 0", s.lower.size(), i});
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& c) { return a.fragment_length > c.fragment_length; });
    auto& dest = out.lines[static_cast<std::size_t>(b)];
    dest.reserve(lines.size());
    for (auto& l : lines) {
      ++out.lines_of[l.word];
      dest.push_back(std::move(l.text));
    }
  }
  return out;
}

}  // namespace rubrikon::learning_detail
