// What decides the accent a typed stress mark gives its letter, measured on
// the learning corpus (Unicode Church Slavonic, every word accented by hand):
// for each untitled word with one accent, the type typed_accent_type gives the
// accented letter — from whether the letter ends the word and which word
// follows — against the type the edition wrote there.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/support/corpus.h"
#include "rubrikon/accents/auto_accents.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/file_io.h"
#include "rubrikon/utf8.h"
#include "rubrikon/xz.h"

using namespace rubrikon;

using rubrikon::test::write_figures;

namespace {

// These ranges and those of is_letter do not overlap, so the word scan can tell a letter from a
// mark on it by either test alone.
bool is_mark(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x2DE0 && c <= 0x2DFF) ||
         (c >= 0xA66F && c <= 0xA67F);
}
bool is_letter(char32_t c) {
  return (c >= 0x0400 && c <= 0x0482) || (c >= 0x048A && c <= 0x052F) || (c >= 0xA640 && c <= 0xA66E) ||
         (c >= 0xA680 && c <= 0xA69F) || (c >= 0x1C80 && c <= 0x1C88);
}
bool is_vowel(char32_t c) {
  static const std::u32string v = U"аеєѣиіїѵоѡѻꙋуыюꙗѧяэѽꙍѹАЕЄѢИІЇѴОѠѺꙊУЫЮꙖѦЯЭѼꙌѸ";
  return v.find(c) != std::u32string::npos;
}
// Church Slavonic letters as modern ones, for the words that lean on the one before.
char32_t modern(char32_t c) {
  // Only small letters are mapped, and anything else comes back as it is.
  switch (c) {
    case U'ѧ':
    case U'ꙗ':
      return U'я';
    case U'ѡ':
    case U'ѻ':
    case U'ꙍ':
      return U'о';
    case U'є':
    case U'ѣ':
      return U'е';
    case U'і':
    case U'ї':
      return U'и';
    case U'ꙋ':
      return U'у';
    default:
      return c;
  }
}

struct Letter {
  char32_t ch;
  char accent;  // 'A', 'G', 'C' or 0
  // Counts every accent mark on the letter, while `accent` keeps just the last, so that a doubly
  // marked letter can be told apart and left out.
  int accents = 0;
};

struct Tally {
  long total = 0, right = 0;
  void add(bool ok) { ++total, right += ok; }
  // An empty tally gives 0 rather than dividing by zero, and so fails the floors at the end of the
  // test.
  double percent() const { return total ? 100.0 * right / total : 0.0; }
};

}  // namespace

// Walks through each book word by word, keeps the untitled words with exactly one accent on a
// vowel, and asks typed_accent_type for the type from the same two facts typing would give it. The
// answers are tallied by the accented vowel's place in the word, written out as figures, and held
// against floors.
TEST(FinalAccentCorpus, WhatFollowsDecidesTheLastLettersAccent) {
  const std::string dir = test::corpus_file("learning");
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) GTEST_SKIP() << "no learning corpus in " << dir;
  std::vector<std::string> books;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".xz") books.push_back(e.path().string());
  // A missing folder skips the test, but a folder without a single .xz book is a failure, as
  // nothing would be measured.
  ASSERT_FALSE(books.empty());

  Tally inside, before_word, before_leaning, before_other, last_without_circumflex;
  long circumflex_last = 0;
  for (const auto& path : books) {
    const std::u32string text = utf8::decode(xz_decompress(read_file(path), path));
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
      if (!is_letter(text[i])) {
        ++i;
        continue;
      }
      std::vector<Letter> word;
      bool titled = false;
      for (; i < n && (is_letter(text[i]) || is_mark(text[i])); ++i) {
        char32_t c = text[i];
        char accent = 0;
        // These two letters carry their grave inside one character, with no separate mark
        // following, so they are taken apart here to count like the others.
        if (c == U'ѐ') c = U'е', accent = 'G';
        if (c == U'ѝ') c = U'и', accent = 'G';
        // A titla, or a small letter written above the line, marks the word as abbreviated. The
        // scan still runs to the word's end, so that the outer loop goes on after it.
        if (c == 0x0483 || c == 0x0487 || (c >= 0x2DE0 && c <= 0x2DFF)) titled = true;
        if (is_letter(c)) {
          word.push_back({c, accent, accent ? 1 : 0});
        } else if (!word.empty() && (c == 0x0301 || c == 0x0300 || c == 0x0311)) {
          // The inverted breve, U+0311, is the circumflex of these texts.
          word.back().accent = c == 0x0301 ? 'A' : c == 0x0300 ? 'G' : 'C';
          ++word.back().accents;
        }
      }
      if (titled) continue;
      int at = -1, accents = 0;
      for (std::size_t k = 0; k < word.size(); ++k)
        if (word[k].accents) at = static_cast<int>(k), accents += word[k].accents;
      // The count is tested first: a word without accents has `at` still at -1, and must not reach
      // the index. With exactly one accent, `at` is certain to be its letter.
      if (accents != 1 || !is_vowel(word[static_cast<std::size_t>(at)].ch)) continue;
      const char want = word[static_cast<std::size_t>(at)].accent;
      const bool ends = at + 1 == static_cast<int>(word.size());

      // The next word, when only blanks stand between.
      std::string next;
      // `j` looks ahead while `i` stays, so the next word is still measured in its own turn.
      std::size_t j = i;
      while (j < n && text[j] == U' ') ++j;
      // At least one blank is needed. After a comma or a line end `next` stays empty, as it does
      // when a comma follows the blanks.
      if (j > i)
        for (; j < n && (is_letter(text[j]) || is_mark(text[j])); ++j)
          if (is_letter(text[j])) next.push_back(static_cast<char>(cp1251::upper(cp1251::byte_for(modern(text[j])))));
      // For "рука̀ же" the accent is on letter 3 of 4, so `ends` is true, `next` is "ЖЕ" in page
      // bytes, and the wanted type is grave.
      const std::string_view got = typed_accent_type(ends, next);
      const bool ok = got == (want == 'A' ? "Acute" : want == 'G' ? "Grave" : "Circumflex");
      // In "сло́во" the accent is at 2 and another vowel stands at 4, so the word goes to
      // `inside`.
      bool last_vowel = true;
      for (std::size_t k = static_cast<std::size_t>(at) + 1; k < word.size(); ++k)
        if (is_vowel(word[k].ch)) last_vowel = false;
      if (!last_vowel) {
        inside.add(ok);
        continue;
      }
      // Circumflexes are kept out of this second tally only; they still count in the three tallies
      // below.
      if (want == 'C')
        ++circumflex_last;
      else
        last_without_circumflex.add(ok);
      // These three tallies share out every word accented on its last vowel, each word going to
      // one of them. When the vowel ends the word, the type given, not the type wanted, picks the
      // tally.
      if (!ends)
        before_other.add(ok);
      else if (got == "Acute")
        before_leaning.add(ok);
      else
        before_word.add(ok);
    }
  }
  // Adds counts, not percentages, so a small group weighs no more than its words.
  Tally last;
  for (const Tally* t : {&before_word, &before_leaning, &before_other}) last.total += t->total, last.right += t->right;

  std::ostringstream out;
  out << std::fixed << std::setprecision(1) << "Accent types of the learning corpus (" << books.size()
      << " books) as typed_accent_type gives them:\n"
      << "  on the word's last vowel: " << last.right << " of " << last.total << " (" << last.percent()
      << " %); without the " << circumflex_last
      << " circumflexes, which the grammar decides: " << last_without_circumflex.percent() << " %\n"
      << "    the vowel ends the word, grave: " << before_word.percent() << " % of " << before_word.total << "\n"
      << "    the vowel ends the word, a leaning word follows, acute: " << before_leaning.percent() << " % of "
      << before_leaning.total << "\n"
      << "    a consonant follows in the word, acute: " << before_other.percent() << " % of " << before_other.total
      << "\n"
      << "  on another vowel, acute: " << inside.percent() << " % of " << inside.total << "\n";
  write_figures("final-accent-targets.txt", out.str());
  // The first floor is lower because it includes the circumflexes, which the second leaves out.
  EXPECT_GE(last.percent(), 94.0);
  EXPECT_GE(last_without_circumflex.percent(), 99.0);
  EXPECT_GE(inside.percent(), 96.0);
}
