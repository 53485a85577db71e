#include "rubrikon/passes/numerals.h"

#include <gtest/gtest.h>

#include "core/support/fixtures.h"
#include "rubrikon/cp1251.h"

using namespace rubrikon;
using rubrikon::cp1251::operator""_cp;
using rubrikon::test::face_map;
using rubrikon::test::make_text;
using rubrikon::test::utf8_of;

namespace {

struct FoundCase {
  const char* word;  // UTF-8
  int pos, len;
  const char* numeral;  // UTF-8
};

const FoundCase kFoundCases[] = {
    {"слово", 0, 0, ""},
    {"", 0, 0, ""},
    {"7", 1, 1, "з"},
    {"10", 1, 2, "i"},
    {"11", 1, 2, "аi"},
    {"12", 1, 2, "вi"},
    {"18", 1, 2, "иi"},
    {"20", 1, 2, "к"},
    {"21", 1, 2, "ка"},
    {"60", 1, 2, "x"},
    {"111", 1, 3, "раi"},
    {"400", 1, 3, "у"},
    {"700", 1, 3, "p"},
    {"800", 1, 3, "t"},
    {"1000", 1, 4, "#а"},
    {"1001", 1, 4, "#аа"},
    {"2024", 1, 4, "#вкд"},
    {"9999", 1, 4, "#fцчf"},
    {"12345", 1, 5, "#fцчf"},
    {"123456789012", 1, 12, "#fцчf"},
    // A run far longer than any integer must still saturate, not wrap.
    {"99999999999999999999999999999999", 1, 32, "#fцчf"},
    {"007", 1, 3, "з"},
    {"0", 1, 1, ""},
    {"00", 1, 2, ""},
    {"0010000", 1, 7, "#fцчf"},
    // The first run decides; its position is counted in the word.
    {"ab12cd3", 3, 2, "вi"},
    {"гл5:6", 3, 1, "е"},
    {"x0y", 2, 1, ""},
};

TEST(FoundNumber, FirstRunAndItsNumeral) {
  for (const auto& c : kFoundCases) {
    SCOPED_TRACE(c.word);
    const number n = found_number(cp1251::from_utf8(c.word));
    EXPECT_EQ(n.pos, c.pos);
    EXPECT_EQ(n.len, c.len);
    EXPECT_EQ(cp1251::to_utf8(n.numeral), c.numeral);
  }
}

TEST(FoundNumber, TablesHoldTheLettersTheFontsDraw) {
  EXPECT_EQ(std::string(num_units + 1, num_units + 10), std::string("\xE0\xE2\xE3\xE4\xE5\x73\xE7\xE8\x66"));
  EXPECT_EQ(std::string(num_tens + 1, num_tens + 10), std::string("\x69\xEA\xEB\xEC\xED\x78\x6F\xEF\xF7"));
  EXPECT_EQ(std::string(num_hundreds + 1, num_hundreds + 10), std::string("\xF0\xF1\xF2\xF3\xF4\xF5\x70\x74\xF6"));
}

// Every value from 1 to 9999 against an independent composition: the letters
// read left to right are thousands, hundreds, tens (except 1) and units, with
// the decimal i of 11..19 after the unit.
TEST(FoundNumber, EveryValueComposesFromTheTables) {
  for (int v = 1; v <= 9999; ++v) {
    const int th = v / 1000, h = v / 100 % 10, t = v / 10 % 10, u = v % 10;
    std::string want;
    if (th) want += {'#', static_cast<char>(num_units[th])};
    if (h) want += static_cast<char>(num_hundreds[h]);
    if (t > 1) want += static_cast<char>(num_tens[t]);
    if (u) want += static_cast<char>(num_units[u]);
    if (t == 1) want += static_cast<char>(num_tens[1]);
    ASSERT_EQ(found_number(std::to_string(v)).numeral, want) << v;
  }
}

struct StepCase {
  const char* name;
  const char* text;  // UTF-8; the word is the one at word_start
  int word_start, word_end;
  const char* after;  // UTF-8
  const char* faces;  // face map after the step
};

// The word is always followed by " к" so that the shift of later text shows.
const StepCase kStepCases[] = {
    {"one letter takes the titla", "7 к", 1, 2, "з к", "T.."},
    {"ten", "10 к", 1, 3, "i к", "T.."},
    {"eleven: unit then decimal i", "11 к", 1, 3, "аi к", "T..."},
    {"twenty-one", "21 к", 1, 3, "ка к", "T..."},
    {"exact thousand: titla on the unit letter", "1000 к", 1, 5, "#а к", ".T.."},
    {"thousand and one", "1001 к", 1, 5, "#аа к", ".T..."},
    {"2024", "2024 к", 1, 5, "#вкд к", "..T..."},
    {"leading zeros shrink the text", "007 к", 1, 4, "з к", "T.."},
    {"over 9999", "12345 к", 1, 6, "#fцчf к", "...T..."},
    {"zero stays", "0 к", 1, 2, "0 к", "..."},
    {"double zero stays", "00 к", 1, 3, "00 к", "...."},
    {"run inside a word", "ab12cd к", 1, 7, "abвicd к", "..T....."},
    {"word later in the text", "к 3б к", 3, 5, "к гб к", "..T..."},
    {"two runs", "1а22 к", 1, 5, "аакв к", "T.T..."},
    {"runs after a zero run are converted", "0а12 к", 1, 5, "0авi к", "..T..."},
    {"zero between runs", "5а0б7 к", 1, 6, "еа0бз к", "T...T.."},
    {"only six runs per word", "1а2б3в4г5д6е7 к", 1, 14, "аавбгвдгедsе7 к", "T.T.T.T.T.T...."},
    {"a zero run uses one of the six", "0а1б2в3г4д5е6 к", 1, 14, "0аабввггддее6 к", "..T.T.T.T.T...."},
    {"no digits", "слово к", 1, 6, "слово к", "......."},
};

TEST(NumeralStep, WritesNumeralsWithTitlaAndMovesTheEnds) {
  for (const auto& c : kStepCases) {
    SCOPED_TRACE(c.name);
    WorkingText t = make_text(c.text);
    const int len_before = t.length();
    int word_end = c.word_end;
    int text_len = len_before;
    numeral_step(t, c.word_start, word_end, text_len);
    EXPECT_EQ(utf8_of(t), c.after);
    EXPECT_EQ(face_map(t), c.faces);
    const int delta = t.length() - len_before;
    EXPECT_EQ(text_len, len_before + delta);
    EXPECT_EQ(word_end, c.word_end + delta);
    // The word end still stands on the character after the word.
    EXPECT_EQ(t.at(word_end), ' ');
  }
}

TEST(NumeralStep, NewLettersTakeTheFaceOfTheFirstDigit) {
  WorkingText t = make_text("ж12345ж", ".AExxx.");
  int word_end = 8, text_len = 7;
  numeral_step(t, 1, word_end, text_len);
  EXPECT_EQ(utf8_of(t), "ж#fцчfж");
  // All five letters come from the first digit's face, then the titla.
  EXPECT_EQ(face_map(t), ".AAATA.");
  EXPECT_EQ(word_end, 8);
}

TEST(NumeralStep, WordPastTheEndOfTheTextIsReadOnlyAsFarAsTheText) {
  WorkingText t = make_text("к 12");
  int word_end = 40, text_len = 4;
  numeral_step(t, 3, word_end, text_len);
  EXPECT_EQ(utf8_of(t), "к вi");
  EXPECT_EQ(text_len, 4);
}

}  // namespace
