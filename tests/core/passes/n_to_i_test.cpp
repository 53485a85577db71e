#include "rubrikon/passes/n_to_i.h"

#include <gtest/gtest.h>

#include "pass_test_util.h"

using namespace rubrikon;
using rubrikon::test::face_map;
using rubrikon::test::make_text;
using rubrikon::test::utf8_of;

namespace {

struct Case {
  const char* name;
  const char* text;    // UTF-8
  const char* before;  // face map, empty: all plain
  const char* after;   // UTF-8
  const char* faces;   // face map after the pass
};

const Case kCases[] = {
    {"before й", "синий", "", "синiй", "....."},
    {"capital before a vowel", "Иерусалим", "", "Iерусалим", "........."},
    {"before a blank, a consonant, the end", "и ик и", "", "и ик и", "......"},
    {"before the decimal i (the numeral 18)", "иi иI", "", "иi иI", "....."},
    {"before omega and e", "иw иe", "", "iw ie", "....."},
    {"before the other Latin vowels", "иE иO иU иW иZ иo иu иz", "",
     "iE iO iU iW iZ io iu iz", "......................."},
    {"a run of и", "иия ИИЯ", "", "iiя IIЯ", "......."},
    {"ё is in no class", "иё", "", "иё", ".."},
    {"a line end between", "и\r\nа", "", "и\r\nа", "...."},
    {"the Latin I is never replaced", "Iа", "", "Iа", ".."},
    {"the face stays", "иа", "B.", "iа", "B."},
    {"empty text", "", "", "", ""},
};

TEST(NToI, DecimalIBeforeVowels) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WorkingText t = make_text(c.text, c.before);
    n_to_i(t, PassContext{});
    EXPECT_EQ(utf8_of(t), c.after);
    EXPECT_EQ(face_map(t), c.faces);
    n_to_i(t, PassContext{});
    EXPECT_EQ(utf8_of(t), c.after) << "a second run changes nothing";
  }
}

TEST(NToI, ProgressAtEveryPosition) {
  WorkingText t = make_text("ия к");
  test::ProgressLog log;
  n_to_i(t, log.context());
  EXPECT_EQ(log.positions, (std::vector<int>{1, 2, 3, 4}));
}

TEST(NToI, StopsAfterThePositionWhereItIsAsked) {
  WorkingText t = make_text("иа иа");
  int checks = 0;
  PassContext ctx;
  ctx.stop_requested = [&checks] { return ++checks == 2; };
  n_to_i(t, ctx);
  EXPECT_EQ(utf8_of(t), "iа иа");
}

}  // namespace
