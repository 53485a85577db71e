#include "rubrikon/passes/hard_sign.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/passes/pass_test_util.h"

using namespace rubrikon;
using rubrikon::test::utf8_of;

namespace {

const test::PassCase kCases[] = {
    {"before a full stop", "бог.", "", "богъ.", ""},
    {"before a blank", "бог к", "", "богъ к", ""},
    {"before a line end", "бог\r\nк", "", "богъ\r\nк", ""},
    {"the end of the text is no delimiter", "а бог", "", "а бог", ""},
    {"soft sign", "день к", "", "день к", ""},
    {"й is a vowel", "мой к", "", "мой к", ""},
    {"already ends in ъ or Ъ", "богъ БОГЪ к", "", "богъ БОГЪ к", ""},
    {"always lower-case ъ", "БОГ к", "", "БОГъ к", ""},
    {"not before hyphen, guillemet, quotation mark, LF, tab", "из-за из» из\" из\nа из\tа", "",
     "из-за из» из\" из\nа из\tа", ""},
    {"digits are neither consonants nor delimiters", "б5 5 к", "", "б5 5 к", ""},
    {"every delimiter ends a word",
     "б!б(б)б,б:б;б?б[б]б\x10"
     "б к",
     "",
     "бъ!бъ(бъ)бъ,бъ:бъ;бъ?бъ[бъ]бъ\x10"
     "бъ к",
     ""},
    {"Latin consonants, but not t or T", "f s # t T к", "", "fъ sъ #ъ t T к", ""},
    {"titla face", "бог к", "..T..", "бог к", "..T.."},
    {"titla face in any case", "бог к", "..t..", "бог к", "..t.."},
    {"erok face in any case", "бог а бог а", "..E.....e..", "бог а бог а", "..E.....e.."},
    {"ъ takes the consonant's face", "бог к", "..A..", "богъ к", "..AA.."},
    {"later text shifts with each insertion", "дом сад\r\nгород лес.", "", "домъ садъ\r\nгородъ лесъ.", ""},
    {"empty text", "", "", "", ""},
};

TEST(HardSign, InsertsAfterWordFinalConsonants) { test::expect_pass_table(hard_sign, kCases); }

TEST(HardSign, ProgressAtEveryPositionUpToTheGrownEnd) {
  // The insertion at 4 moves the blank to 5, which is not reported again;
  // the text is now 6 long and the scan ends at 7.
  EXPECT_EQ(test::progress_of(hard_sign, "бог к"), (std::vector<int>{1, 2, 3, 4, 6, 7}));
}

TEST(HardSign, EmptyTextReportsTheEndOnly) {
  WorkingText t;
  test::ProgressLog log;
  hard_sign(t, log.context());
  EXPECT_EQ(t.length(), 0);
  EXPECT_EQ(log.positions, (std::vector<int>{1}));
}

TEST(HardSign, StopsAfterThePositionWhereItIsAsked) {
  EXPECT_EQ(utf8_of(test::stopped_at(hard_sign, "б б б к", 2)), "бъ б б к");
}

}  // namespace
