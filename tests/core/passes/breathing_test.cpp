#include "rubrikon/passes/breathing.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/passes/pass_test_util.h"

using namespace rubrikon;
using rubrikon::test::face_map;

namespace {

struct Case {
  const char* name;
  const char* text;    // UTF-8
  const char* before;  // face map, empty: all plain
  const char* after;   // face map after the pass
};

// Each text ends in a character that is no word-initial vowel, because the
// last position is never examined; the rows about the end say so.
const Case kCases[] = {
    {"after a blank", "к он к", "", "..B..."},
    {"capital after a blank", "к Он к", "", "..B..."},
    {"no vowel inside a word", "добро к", "", "......."},
    {"first character of the text", "он к", "", "B..."},
    {"start of a line after CR LF", "к\r\nон к", "", "...B..."},
    {"two line ends", "к\r\n\r\nон к", "", ".....B..."},
    {"a lone LF is no delimiter", "к\nон к", "", "......"},
    {"after ( and ,", "(он,ин к", "", ".B..B..."},
    {"after the other delimiters",
     "!а)а.а:а;а?а[а]а\x10"
     "а к",
     "", ".B.B.B.B.B.B.B.B.B.."},
    {"not after guillemet, hyphen, quotation mark", "«он -ин \"ан к", "", "............."},
    {"Latin vowels count", "к oк wк Iк к", "", "..B..B..B..."},
    {"Latin t is no vowel", "к tк Tк к", "", "........."},
    {"a vowel in the last position is never examined", "к и", "", "..."},
    {"a text of one vowel is examined", "а", "", "B"},
    {"titla face kept", "к ок к", "..T...", "..T..."},
    {"titla face kept whatever its case", "к ок к", "..t...", "..t..."},
    {"accent face replaced", "к ок к", "..A...", "..B..."},
    {"text not in Irmologion is set in it first", "он к", "xxxx", "B..."},
    // The first character decides for the whole text.
    {"first character in Irmologion: others keep their face", "он к", "Axxx", "Bxxx"},
    {"first character not Irmologion: every face is reset", "к ок к", "x..A..", "..B..."},
    {"empty text", "", "", ""},
};

// The pass changes no character: each row's text after the pass is its text.
TEST(Breathing, MarksWordInitialVowels) {
  std::vector<test::PassCase> cases;
  for (const auto& c : kCases) cases.push_back({c.name, c.text, c.before, c.text, c.after});
  test::expect_pass_table(breathing, cases);
}

TEST(Breathing, ProgressAtEachWordInitialVowel) {
  EXPECT_EQ(test::progress_of(breathing, "он ин\r\nан к ум"), (std::vector<int>{1, 4, 8, 13}));
}

TEST(Breathing, StopsAfterThePositionWhereItIsAsked) {
  int asked = 0;
  EXPECT_EQ(face_map(test::stopped_at(breathing, "а а а а к", 3, &asked)), "B.B......");
  EXPECT_EQ(asked, 3);
}

}  // namespace
