// The rule passes over a real text: Cathisma 1 typed in modern letters,
// against the hand-made Church Slavonic edition of the same words.
//
// Only what these passes decide is compared: the breathing on a word's first
// letter, the final ъ, the word-initial letter form and the decimal i. Words
// under a titla, and words with a letter that only a base can give (fita,
// igicsa, omega, zelo, xi, psi, ot), are left out. What still differs is
// sorted into categories; those that a rule of these passes should get right
// must be empty, the others (where the edition follows a base or a usage no
// rule can derive) may not grow beyond what was measured.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "core/support/corpus.h"
#include "rubrikon/char_classes.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/passes/breathing.h"
#include "rubrikon/passes/hard_sign.h"
#include "rubrikon/passes/initial_forms.h"
#include "rubrikon/passes/n_to_i.h"

using namespace rubrikon;

namespace {

constexpr std::uint8_t kHard = 0xFA;

using test::ExpectedWord;
using test::TextWord;

// Letters written only from a base (parallel letters, ot) or by joining two
// civil letters into one (xi, psi).
bool needs_a_base(const ExpectedWord& r) {
  static const std::string kBaseLetters = "fFvVwWsSxXpPtT";
  for (char c : r.glyphs)
    if (kBaseLetters.find(c) != std::string::npos) return true;
  std::string g = r.glyphs;
  if (!g.empty() && static_cast<std::uint8_t>(g.back()) == kHard) g.pop_back();
  return g.size() != r.civil.size();
}

bool has_breathing(const std::string& face) {
  return face.find("Breathing") != std::string::npos || face.find("Brth") != std::string::npos;
}

enum class Owner { ThesePasses, BaseOrUsage };

struct Category {
  Owner owner;
  int limit;  // the most mismatches allowed; measured for BaseOrUsage
};

// Measured on cathisma1: see the counts the test prints.
const std::map<std::string, Category> kCategories = {
    {"breathing missing", {Owner::ThesePasses, 0}},
    {"breathing where the edition has none", {Owner::ThesePasses, 0}},
    {"final hard sign missing", {Owner::ThesePasses, 0}},
    {"final hard sign where the edition has none", {Owner::ThesePasses, 0}},
    {"initial form differs", {Owner::ThesePasses, 0}},
    {"decimal i differs", {Owner::ThesePasses, 0}},
    // без, над, пред before a word: the edition puts an erok on the last
    // consonant instead of writing ъ.
    {"erok in place of the final hard sign", {Owner::BaseOrUsage, 8}},
    // Word-initial ѧ (я with a breathing) and ꙗ (z) are both я in modern
    // letters; the pass always writes ꙗ.
    {"small yus at the start, written я", {Owner::BaseOrUsage, 6}},
    // мiръ (world) against миръ (peace): the decimal i before a consonant
    // is a matter of the word, not of its letters.
    {"decimal i before a consonant", {Owner::BaseOrUsage, 4}},
};

}  // namespace

TEST(PassesOnCorpus, UntitledWordsTakeTheEditionsBreathingHardSignAndForms) {
  RUBRIKON_SKIP_WITHOUT_CORPUS("cathisma1-civil.txt", "cathisma1-expected.tsv");

  WorkingText t = read_plain_text(read_file(test::corpus_file("cathisma1-civil.txt")));
  const std::vector<TextWord> civil_words = test::words_of(t);
  const PassContext ctx;
  breathing(t, ctx);
  hard_sign(t, ctx);
  n_to_i(t, ctx);
  special_symbols(t, ctx);
  const std::vector<TextWord> words = test::words_of(t);
  const std::vector<ExpectedWord> rows = test::read_expected_words();

  ASSERT_EQ(civil_words.size(), rows.size());
  ASSERT_EQ(words.size(), rows.size());

  std::map<std::string, std::vector<std::string>> found;
  int compared = 0, titled = 0, base_letters = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ExpectedWord& r = rows[i];
    ASSERT_EQ(civil_words[i].bytes, r.civil) << "word " << i + 1 << " is out of step";
    if (!r.flags.empty()) {
      ++titled;
      continue;
    }
    if (needs_a_base(r)) {
      ++base_letters;
      continue;
    }
    ++compared;
    const TextWord& w = words[i];
    auto note = [&](const std::string& category) {
      found[category].push_back(cp1251::to_utf8(w.bytes) + " / " + cp1251::to_utf8(r.glyphs));
    };

    const bool ours_breathing = t.face_at(w.pos) == "Irmologion Breathing";
    const bool edition_breathing = has_breathing(r.faces.at(0));
    if (edition_breathing && !ours_breathing) note("breathing missing");
    if (!edition_breathing && ours_breathing) note("breathing where the edition has none");

    const bool ours_hard = static_cast<std::uint8_t>(w.bytes.back()) == kHard;
    const bool edition_hard = static_cast<std::uint8_t>(r.glyphs.back()) == kHard;
    if (edition_hard && !ours_hard) note("final hard sign missing");
    if (!edition_hard && ours_hard) {
      note(r.faces.back().find("Erok") != std::string::npos ? "erok in place of the final hard sign"
                                                            : "final hard sign where the edition has none");
    }

    const auto civil_first = static_cast<std::uint8_t>(r.civil[0]);
    if (w.bytes[0] != r.glyphs[0]) {
      const bool small_yus = (civil_first == 0xFF || civil_first == 0xDF) && r.glyphs[0] == r.civil[0];
      note(small_yus ? "small yus at the start, written я" : "initial form differs");
    }
    for (std::size_t k = 1; k < r.civil.size() && k < w.bytes.size(); ++k) {
      const auto c = static_cast<std::uint8_t>(r.civil[k]);
      if ((c != 0xE8 && c != 0xC8) || w.bytes[k] == r.glyphs[k]) continue;
      const bool before_consonant =
          w.bytes[k] == r.civil[k] && (k + 1 == r.civil.size() || !is_vowel(static_cast<std::uint8_t>(r.civil[k + 1])));
      note(before_consonant ? "decimal i before a consonant" : "decimal i differs");
      break;
    }
  }

  std::cout << "compared " << compared << " of " << rows.size() << " words (left out: " << titled << " titled, "
            << base_letters << " with a letter from a base)\n";
  for (const auto& [name, list] : found) {
    const auto it = kCategories.find(name);
    const bool ours = it != kCategories.end() && it->second.owner == Owner::ThesePasses;
    std::cout << "  " << name << (ours ? " [these passes]" : " [base or usage]") << ": " << list.size() << "  e.g.";
    for (std::size_t k = 0; k < list.size() && k < 4; ++k) std::cout << "  " << list[k];
    std::cout << "\n";
  }
  EXPECT_GT(compared, 1000);
  for (const auto& [name, list] : found) {
    auto it = kCategories.find(name);
    ASSERT_NE(it, kCategories.end()) << name;
    EXPECT_LE(static_cast<int>(list.size()), it->second.limit) << name;
  }
}
