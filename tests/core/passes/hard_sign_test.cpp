#include "rubrikon/passes/hard_sign.h"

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
  const char* faces;   // face map after the pass; empty: all plain
};

const Case kCases[] = {
    {"before a full stop", "бог.", "", "богъ.", ""},
    {"before a blank", "бог к", "", "богъ к", ""},
    {"before a line end", "бог\r\nк", "", "богъ\r\nк", ""},
    {"the end of the text is no delimiter", "а бог", "", "а бог", ""},
    {"soft sign", "день к", "", "день к", ""},
    {"й is a vowel", "мой к", "", "мой к", ""},
    {"already ends in ъ or Ъ", "богъ БОГЪ к", "", "богъ БОГЪ к", ""},
    {"always lower-case ъ", "БОГ к", "", "БОГъ к", ""},
    {"not before hyphen, guillemet, quotation mark, LF, tab",
     "из-за из» из\" из\nа из\tа", "", "из-за из» из\" из\nа из\tа", ""},
    {"digits are neither consonants nor delimiters", "б5 5 к", "", "б5 5 к", ""},
    {"every delimiter ends a word", "б!б(б)б,б:б;б?б[б]б\x10" "б к", "",
     "бъ!бъ(бъ)бъ,бъ:бъ;бъ?бъ[бъ]бъ\x10" "бъ к", ""},
    {"Latin consonants, but not t or T", "f s # t T к", "", "fъ sъ #ъ t T к",
     ""},
    {"titla face", "бог к", "..T..", "бог к", "..T.."},
    {"titla face in any case", "бог к", "..t..", "бог к", "..t.."},
    {"erok face in any case", "бог а бог а", "..E.....e..", "бог а бог а", "..E.....e.."},
    {"ъ takes the consonant's face", "бог к", "..A..", "богъ к", "..AA.."},
    {"later text shifts with each insertion", "дом сад\r\nгород лес.", "",
     "домъ садъ\r\nгородъ лесъ.", ""},
    {"empty text", "", "", "", ""},
};

TEST(HardSign, InsertsAfterWordFinalConsonants) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WorkingText t = make_text(c.text, c.before);
    hard_sign(t, PassContext{});
    EXPECT_EQ(utf8_of(t), c.after);
    EXPECT_EQ(face_map(t), *c.faces ? std::string(c.faces) : std::string(t.length(), '.'));
    hard_sign(t, PassContext{});
    EXPECT_EQ(utf8_of(t), c.after) << "a second run adds nothing";
  }
}

TEST(HardSign, ProgressAtEveryPositionUpToTheGrownEnd) {
  WorkingText t = make_text("бог к");
  test::ProgressLog log;
  hard_sign(t, log.context());
  // The insertion at 4 moves the blank to 5, which is not reported again;
  // the text is now 6 long and the scan ends at 7.
  EXPECT_EQ(log.positions, (std::vector<int>{1, 2, 3, 4, 6, 7}));
}

TEST(HardSign, EmptyTextReportsTheEndOnly) {
  WorkingText t;
  test::ProgressLog log;
  hard_sign(t, log.context());
  EXPECT_EQ(t.length(), 0);
  EXPECT_EQ(log.positions, (std::vector<int>{1}));
}

TEST(HardSign, StopsAfterThePositionWhereItIsAsked) {
  WorkingText t = make_text("б б б к");
  int checks = 0;
  PassContext ctx;
  ctx.stop_requested = [&checks] { return ++checks == 2; };
  hard_sign(t, ctx);
  EXPECT_EQ(utf8_of(t), "бъ б б к");
}

}  // namespace
