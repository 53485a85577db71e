#include "rubrikon/modern_letters.h"

#include <gtest/gtest.h>

#include "core/support/corpus.h"
#include "rubrikon/cp1251.h"

using namespace rubrikon;
using namespace rubrikon::cp1251;

namespace {

struct Case {
  const char* label;
  const char* church;  // UTF-8 of the page bytes
  const char* modern;
};

const Case kCases[] = {
    {"iat and є become е", "вэрэ eсть", "вере есть"},
    {"capitals keep their case", "Эдемъ Eсть Wнъ", "Едем Есть Он"},
    {"fita", "Fеwдwръ", "Феодор"},
    {"igicsa after а or е is в", "еvангелiе", "евангелие"},
    {"igicsa after є or iat is в", "evа эvа", "ева ева"},
    {"igicsa elsewhere is и", "vпостась мvро", "ипостась миро"},
    {"igicsa at the start of a word is и", "Vсопъ", "Исоп"},
    {"omega and omikron", "wнъ oтецъ", "он отец"},
    {"ot becomes от", "tвэща T", "отвеща От"},
    {"оу, ꙗ, zelo, decimal i", "uбw zкw sвэзда мiръ", "убо яко звезда мир"},
    {"xi and psi", "алеxандръ pаломъ", "александр псалом"},
    {"a final ъ after a consonant goes", "богъ", "бог"},
    {"ъ inside a word stays", "предъидущiй", "предъидущий"},
    {"ъ after a vowel stays", "аъ", "аъ"},
    {"a lone ъ stays", "ъ", "ъ"},
    {"the letters of the page stay", "слово ё 12", "слово ё 12"},
};

// The cases hold several words; the form is made word by word.
std::string modern_of_words(const std::string& text) {
  std::string out;
  std::size_t from = 0;
  for (;;) {
    const auto blank = text.find(' ', from);
    out += modern_letters(text.substr(from, blank - from));
    if (blank == std::string::npos) break;
    out += ' ';
    from = blank + 1;
  }
  return out;
}

}  // namespace

TEST(ModernLetters, SpellsEachChurchLetterInModernLetters) {
  for (const Case& c : kCases) EXPECT_EQ(to_utf8(modern_of_words(from_utf8(c.church))), c.modern) << c.label;
}

// Cathisma 1 was typed in modern letters from the Church Slavonic text by
// the same rules: every word of the edition's table, titled ones included,
// must give the form the table has for it.
TEST(ModernLetters, GivesTheModernFormOfEveryWordOfCathismaOne) {
  RUBRIKON_SKIP_WITHOUT_CORPUS("cathisma1-expected.tsv");
  const auto rows = test::read_expected_words();
  ASSERT_FALSE(rows.empty());
  int wrong = 0;
  for (const auto& r : rows)
    if (modern_letters(r.bytes) != r.civil) {
      if (++wrong <= 10)
        ADD_FAILURE() << "word " << r.number << " " << r.source << ": " << to_utf8(modern_letters(r.bytes))
                      << " instead of " << to_utf8(r.civil);
    }
  EXPECT_EQ(wrong, 0) << "of " << rows.size() << " words";
}
