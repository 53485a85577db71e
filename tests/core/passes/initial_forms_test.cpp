#include "rubrikon/passes/initial_forms.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/passes/pass_test_util.h"

using namespace rubrikon;
using rubrikon::test::make_text;
using rubrikon::test::utf8_of;

namespace {

enum class Placing { Default, Omikron, Omega };

struct Case {
  Placing placing;
  test::PassCase row;
};

const Case kCases[] = {
    {Placing::Default, {"omikron by default", "он Он", "", "oн Oн", "....."}},
    {Placing::Omikron, {"omikron chosen", "он Он", "", "oн Oн", "....."}},
    {Placing::Omega, {"omega chosen", "он Он", "", "wн Wн", "....."}},
    {Placing::Default, {"е, but not Е", "ель Ель", "", "eль Ель", "......."}},
    {Placing::Default, {"у in the breathing face", "ум Ум", "", "uм Uм", "B..B."}},
    {Placing::Default, {"я in the breathing face", "ял Ял", "", "zл Zл", "B..B."}},
    {Placing::Default, {"the breathing face wins over a titla", "ум", "T.", "uм", "B."}},
    {Placing::Default, {"o keeps its face", "он ел", "A..t.", "oн eл", "A..t."}},
    {Placing::Default, {"not after guillemet or hyphen", "«он -ум", "", "«он -ум", "......."}},
    {Placing::Default, {"the last character is examined", "к я", "", "к z", "..B"}},
    {Placing::Default, {"inside a word nothing changes", "добро уже", "", "добро uже", "......B.."}},
    {Placing::Default, {"start of a line", "к\r\nум", "", "к\r\nuм", "...B."}},
    {Placing::Default, {"after (", "(ум", "", "(uм", ".B."}},
    {Placing::Default, {"other vowels stay", "ам им юг ыр эх", "", "ам им юг ыр эх", ".............."}},
    {Placing::Default, {"a lone LF is no delimiter", "к\nум", "", "к\nум", "...."}},
    {Placing::Default, {"empty text", "", "", "", ""}},
};

TEST(SpecialSymbols, WordInitialForms) {
  for (const auto& c : kCases) {
    Settings settings;
    settings.omikron_placing = c.placing != Placing::Omega;
    PassContext ctx;
    if (c.placing != Placing::Default) ctx.settings = &settings;
    test::expect_pass_case(special_symbols, c.row, ctx);
  }
}

// The settings panel may switch while the pass runs: each о takes the value
// current when it is reached. The switches happen when positions 4 and 10 are
// reported, before the о there is read.
TEST(SpecialSymbols, ReadsThePlacingAtEveryO) {
  Settings settings;
  PassContext ctx;
  ctx.settings = &settings;
  ctx.progress = [&settings](int pos) {
    if (pos == 4) settings.omikron_placing = false;
    if (pos == 10) settings.omikron_placing = true;
  };
  WorkingText t = make_text("он Он он он");
  special_symbols(t, ctx);
  EXPECT_EQ(utf8_of(t), "oн Wн wн oн");
}

TEST(SpecialSymbols, ProgressAtEveryPositionButTheLineFeed) {
  EXPECT_EQ(test::progress_of(special_symbols, "я\r\nя"), (std::vector<int>{1, 2, 4}));
}

TEST(SpecialSymbols, StopsAfterThePositionWhereItIsAsked) {
  EXPECT_EQ(utf8_of(test::stopped_at(special_symbols, "я я", 1)), "z я");
}

}  // namespace
