#include "rubrikon/passes/n_to_i.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/passes/pass_test_util.h"

using namespace rubrikon;
using rubrikon::test::utf8_of;

namespace {

const test::PassCase kCases[] = {
    {"before й", "синий", "", "синiй", "....."},
    {"capital before a vowel", "Иерусалим", "", "Iерусалим", "........."},
    {"before a blank, a consonant, the end", "и ик и", "", "и ик и", "......"},
    {"before the decimal i (the numeral 18)", "иi иI", "", "иi иI", "....."},
    {"before omega and e", "иw иe", "", "iw ie", "....."},
    {"before the other Latin vowels", "иE иO иU иW иZ иo иu иz", "", "iE iO iU iW iZ io iu iz",
     "......................."},
    {"a run of и", "иия ИИЯ", "", "iiя IIЯ", "......."},
    {"ё is in no class", "иё", "", "иё", ".."},
    {"a line end between", "и\r\nа", "", "и\r\nа", "...."},
    {"the Latin I is never replaced", "Iа", "", "Iа", ".."},
    {"the face stays", "иа", "B.", "iа", "B."},
    {"empty text", "", "", "", ""},
};

TEST(NToI, DecimalIBeforeVowels) { test::expect_pass_table(n_to_i, kCases); }

TEST(NToI, ProgressAtEveryPosition) { EXPECT_EQ(test::progress_of(n_to_i, "ия к"), (std::vector<int>{1, 2, 3, 4})); }

TEST(NToI, StopsAfterThePositionWhereItIsAsked) { EXPECT_EQ(utf8_of(test::stopped_at(n_to_i, "иа иа", 2)), "iа иа"); }

}  // namespace
