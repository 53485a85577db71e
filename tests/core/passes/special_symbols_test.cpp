#include "rubrikon/passes/special_symbols.h"

#include <gtest/gtest.h>

#include "pass_test_util.h"

using namespace rubrikon;
using rubrikon::test::face_map;
using rubrikon::test::make_text;
using rubrikon::test::utf8_of;

namespace {

enum class Placing { Default, Omikron, Omega };

struct Case {
  const char* name;
  Placing placing;
  const char* text;    // UTF-8
  const char* before;  // face map, empty: all plain
  const char* after;   // UTF-8
  const char* faces;   // face map after the pass
};

const Case kCases[] = {
    {"omikron by default", Placing::Default, "он Он", "", "oн Oн", "....."},
    {"omikron chosen", Placing::Omikron, "он Он", "", "oн Oн", "....."},
    {"omega chosen", Placing::Omega, "он Он", "", "wн Wн", "....."},
    {"е, but not Е", Placing::Default, "ель Ель", "", "eль Ель", "......."},
    {"у in the breathing face", Placing::Default, "ум Ум", "", "uм Uм", "B..B."},
    {"я in the breathing face", Placing::Default, "ял Ял", "", "zл Zл", "B..B."},
    {"the breathing face wins over a titla", Placing::Default, "ум", "T.", "uм", "B."},
    {"o keeps its face", Placing::Default, "он ел", "A..t.", "oн eл", "A..t."},
    {"not after guillemet or hyphen", Placing::Default, "«он -ум", "", "«он -ум", "......."},
    {"the last character is examined", Placing::Default, "к я", "", "к z", "..B"},
    {"inside a word nothing changes", Placing::Default, "добро уже", "", "добро uже",
     "......B.."},
    {"start of a line", Placing::Default, "к\r\nум", "", "к\r\nuм", "...B."},
    {"after (", Placing::Default, "(ум", "", "(uм", ".B."},
    {"other vowels stay", Placing::Default, "ам им юг ыр эх", "", "ам им юг ыр эх",
     ".............."},
    {"a lone LF is no delimiter", Placing::Default, "к\nум", "", "к\nум", "...."},
    {"empty text", Placing::Default, "", "", "", ""},
};

TEST(SpecialSymbols, WordInitialForms) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    settings.omikron_placing = c.placing != Placing::Omega;
    PassContext ctx;
    if (c.placing != Placing::Default) ctx.settings = &settings;
    WorkingText t = make_text(c.text, c.before);
    special_symbols(t, ctx);
    EXPECT_EQ(utf8_of(t), c.after);
    EXPECT_EQ(face_map(t), c.faces);
    special_symbols(t, ctx);
    EXPECT_EQ(utf8_of(t), c.after) << "a second run changes nothing";
    EXPECT_EQ(face_map(t), c.faces);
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
  WorkingText t = make_text("я\r\nя");
  test::ProgressLog log;
  special_symbols(t, log.context());
  EXPECT_EQ(log.positions, (std::vector<int>{1, 2, 4}));
}

TEST(SpecialSymbols, StopsAfterThePositionWhereItIsAsked) {
  WorkingText t = make_text("я я");
  int checks = 0;
  PassContext ctx;
  ctx.stop_requested = [&checks] { return ++checks == 1; };
  special_symbols(t, ctx);
  EXPECT_EQ(utf8_of(t), "z я");
}

}  // namespace
