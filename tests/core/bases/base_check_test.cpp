#include "rubrikon/bases/base_check.h"

#include <gtest/gtest.h>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/cp1251.h"

using namespace rubrikon;
using namespace rubrikon::bases;

// Each kind of base with a sound line and the lines that can only go wrong;
// a sound line that were flagged would be skipped by every conversion.
TEST(WrongLines, EachBaseWithItsSoundAndWrongLines) {
  const struct {
    const char* label;
    std::string_view base;
    const char* line;  // UTF-8
    const char* why;   // UTF-8; empty: sound
  } rows[] = {
      {"accent: sound", kAccentBase, "вода 4 Acute", ""},
      {"accent: type in another case", kAccentBase, "вода 4 grave", ""},
      {"accent: none", kAccentBase, "блже 1 none", ""},
      {"accent: position 0 lists the word", kAccentBase, "вода 0 Acute", ""},
      {"accent: misspelt type", kAccentBase, "вода 4 Acuet", "accent type 'Acuet' names no face (Acute, Grave, Circumflex or none)"},
      {"accent: None", kAccentBase, "вода 4 None", "accent type 'None' names no face (Acute, Grave, Circumflex or none)"},
      {"accent: no type", kAccentBase, "вода 4 ", "no accent type (Acute, Grave, Circumflex or none)"},
      {"accent: a bad number is the look-up's error", kAccentBase, "вода x Acuet", ""},
      {"iat: sound", kIatBase, "вера 2", ""},
      {"iat: a chain ending on an iat", kIatBase, "вэра 2", ""},
      {"iat: consonant", kIatBase, "вода 1", "position 1 names 'в', not е"},
      {"iat: past the word is harmless", kIatBase, "вода 9", ""},
      {"fita: sound", kFitaBase, "фом 1", ""},
      {"fita: another letter", kFitaBase, "фом 2", "position 2 names 'о', not ф"},
      {"igicsa: и", kIgicsaBase, "мир 2", ""},
      {"omega: Latin o", kOmegaBase, "oт 1", ""},
      {"omega: another letter", kOmegaBase, "от 2", "position 2 names 'т', not о"},
      {"zelo: с is not з", kZeloBase, "сло 1", "position 1 names 'с', not з"},
      {"title: sound", kTitleBase, "господи гди 2 Irmologion SimplexTitled", ""},
      {"title: empty replacement", kTitleBase2, "господи  1 Irmologion", "empty replacement: the word would be replaced by nothing"},
      {"title: face outside", kTitleBase, "господь гдь 0 X", "face position 0 is outside the replacement 'гдь' (1 to 3)"},
      {"Bible's title: sound", kBibleTitleBase, "зачало зач 3 Irmologion SimplexTitled", ""},
      {"Bible's title: face outside", kBibleTitleBase, "зачало зач 4 X", "face position 4 is outside the replacement 'зач' (1 to 3)"},
      {"Bible's title: empty replacement", kBibleTitleBase2, "давид  1 Irmologion", "empty replacement: the word would be replaced by nothing"},
      {"other bases have no wrong lines", kRootBase, "вода 1", ""},
  };
  for (const auto& r : rows)
    EXPECT_EQ(cp1251::to_utf8(wrong_line(r.base, cp1251::from_utf8(r.line))), r.why) << r.label;
}
