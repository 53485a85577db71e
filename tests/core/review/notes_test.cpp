// The notes the stages leave on the words they wrote: they move with their
// words through edits, each stage notes why it wrote a word, and a stage run
// again replaces its notes instead of adding to them.

#include <gtest/gtest.h>

#include "core/support/fixtures.h"
#include "rubrikon/accents/auto_accents.h"
#include "rubrikon/accents/auto_iat.h"
#include "rubrikon/context/context_stage.h"
#include "rubrikon/guess/guess_stage.h"
#include "rubrikon/review/notes.h"

using namespace rubrikon;
using rubrikon::test::make_text;
using rubrikon::test::TempDir;

namespace {

std::string spans(const WorkingText& t) {
  std::string s;
  for (const review::Note& n : t.notes())
    s += (s.empty() ? "" : " ") + std::to_string(n.start) + "+" + std::to_string(n.length) + ":" +
         std::string(review::reason_name(n.reason));
  return s;
}

}  // namespace

TEST(ReviewNotes, MoveWithTheirWordsThroughEdits) {
  // "aaa bbb ccc": notes on bbb (5+3) and ccc (9+3).
  struct Case {
    const char* label;
    int pos, count;
    std::string bytes;
    std::string after;
  } cases[] = {
      {"an insertion before both moves them", 1, 0, "xx", "7+3:base 11+3:unplaced"},
      {"a deletion before both moves them back", 1, 2, "", "3+3:base 7+3:unplaced"},
      {"text inserted just before a word moves it", 5, 0, "x", "6+3:base 10+3:unplaced"},
      {"text inserted just after a word leaves it", 8, 0, "x", "5+3:base 10+3:unplaced"},
      {"a letter inserted inside a word lengthens it", 6, 0, "x", "5+4:base 10+3:unplaced"},
      {"two letters of a word made one shorten it", 5, 2, "y", "5+2:base 8+3:unplaced"},
      {"one for one changes nothing", 5, 3, "xyz", "5+3:base 9+3:unplaced"},
      {"an edit across a word's edge drops its note", 7, 2, "x", "8+3:unplaced"},
      {"the whole word deleted drops its note", 5, 3, "", "6+3:unplaced"},
      {"an edit after both leaves them", 12, 0, ".", "5+3:base 9+3:unplaced"},
  };
  for (const auto& c : cases) {
    WorkingText t = make_text("aaa bbb ccc");
    t.add_note({9, 3, StageId::accents_auto, review::Reason::unplaced, 0});
    t.add_note({5, 3, StageId::accents_auto, review::Reason::base, 0});  // out of order: kept sorted
    t.replace(c.pos, c.count, c.bytes);
    EXPECT_EQ(spans(t), c.after) << c.label;
  }
}

// A later stage adds its notes among the earlier stage's: they are read in
// the order of their words, and the notes of one word in the order the
// stages added them.
TEST(ReviewNotes, ALaterStagesNotesTakeTheirPlacesAmongTheEarlierOnes) {
  WorkingText t = make_text("aaa bbb ccc ddd");
  for (int start : {1, 5, 9, 13}) t.add_note({start, 3, StageId::accents_auto, review::Reason::base, 0});
  t.add_note({5, 3, StageId::iat_auto, review::Reason::iat, 0});
  t.add_note({13, 3, StageId::iat_auto, review::Reason::iat, 0});
  t.add_note({1, 3, StageId::context, review::Reason::context, 0});
  EXPECT_EQ(spans(t), "1+3:base 1+3:context 5+3:base 5+3:iat 9+3:base 13+3:base 13+3:iat");
  t.add_note({9, 3, StageId::context, review::Reason::context, 0});
  t.replace(1, 0, "x");  // an edit moves them all, the one added since too
  EXPECT_EQ(spans(t), "2+3:base 2+3:context 6+3:base 6+3:iat 10+3:base 10+3:context 14+3:base 14+3:iat");
}

// The guess notes its words within the context stage: each of the two, run
// again (here turned off, so that it only drops what it noted before), drops
// its own notes and leaves the other's.
TEST(ReviewNotes, TheContextStageAndTheGuessEachDropOnlyTheirOwn) {
  TempDir db;
  Settings settings;
  settings.context_stage = false;
  settings.guess_unknown = false;
  const PassContext ctx = test::context_for(db, [&] {
    PassContext c;
    c.settings = &settings;
    return c;
  }());
  auto noted = [] {
    WorkingText t = make_text("aaa bbb ccc");
    t.add_note({1, 3, StageId::accents_auto, review::Reason::base, 0});
    t.add_note({1, 3, StageId::context, review::Reason::context, 2.0f});
    t.add_note({5, 3, StageId::context, review::Reason::homograph, 0.6f});
    t.add_note({9, 3, review::kGuessStage, review::Reason::guessed, 0.8f});
    return t;
  };
  WorkingText t = noted();
  guess_unknown(t, ctx);
  EXPECT_EQ(spans(t), "1+3:base 1+3:context 5+3:homograph");
  t = noted();
  context_forms(t, ctx);
  EXPECT_EQ(spans(t), "1+3:base 9+3:guessed");
}

TEST(ReviewNotes, GoWithClearAndAStageRunAgain) {
  WorkingText t = make_text("aaa bbb");
  t.add_note({1, 3, StageId::accents_auto, review::Reason::base, 0});
  t.add_note({5, 3, StageId::iat_auto, review::Reason::iat, 0});
  t.drop_notes(StageId::accents_auto);
  EXPECT_EQ(spans(t), "5+3:iat");
  t.clear();
  EXPECT_TRUE(t.notes().empty());
}

TEST(ReviewNotes, ReasonNamesReadBack) {
  for (int i = 0; i < review::kReasonCount; ++i) {
    const auto r = static_cast<review::Reason>(i);
    ASSERT_EQ(review::reason_from_name(review::reason_name(r)), r) << review::reason_name(r);
  }
  EXPECT_FALSE(review::reason_from_name("Base").has_value());
  EXPECT_FALSE(review::reason_from_name("").has_value());
}

TEST(ReviewNotes, TheAccentAndIatStagesNoteWhyTheyWroteAWord) {
  TempDir db;
  db.write("udbasen.txt", {"слово 2 Acute", "и 1 none", "дело 2 Acute"});
  db.write("iatbasen.txt", {"дело 2"});
  Settings settings;
  PassContext ctx = test::context_for(db);
  ctx.settings = &settings;
  // слово: a base line; небо: no accent line, е without an iat line; дело:
  // both bases know it; мира́: the typed mark alone places its accent.
  WorkingText t = make_text("слово и небо дело");
  auto_accents(t, ctx);
  EXPECT_EQ(spans(t), "1+5:base 7+1:base 9+4:unplaced 14+4:base");
  auto_iat(t, ctx);
  EXPECT_EQ(spans(t), "1+5:base 7+1:base 9+4:unplaced 9+4:iat 14+4:base");
  // Run again, each stage replaces its own notes.
  auto_accents(t, ctx);
  auto_iat(t, ctx);
  EXPECT_EQ(spans(t), "1+5:base 7+1:base 9+4:unplaced 9+4:iat 14+4:base");

  WorkingText marked = make_text("мира слово");
  marked.set_stress_mark(4, true);  // мира́, which no base line accents
  marked.set_stress_mark(7, true);  // the letter its base line accents
  auto_accents(marked, ctx);
  EXPECT_EQ(spans(marked), "1+4:rule 6+5:mark");
}

TEST(ReviewNotes, TheContextStageNotesItsMarginOrThatNoNeighbourSpoke) {
  TempDir db;
  // мя: мя` nine times in all, мя' three; мя' always before ".".
  db.write("ctxbasen.txt", {"мя мя` 9", "мя мя' 3", "мя мя' 3 before .", "мя мя` 6 before господи"});
  Settings settings;
  PassContext ctx = test::context_for(db);
  ctx.settings = &settings;
  WorkingText t = make_text("спаси мя. мя господи. мя и");
  context_forms(t, ctx);
  ASSERT_EQ(t.notes().size(), 3u) << spans(t);
  EXPECT_EQ(spans(t), "7+2:context 11+2:context 23+2:homograph");
  // Before the stop мя' scores higher, yet not by enough to replace the
  // commonest: the form kept scores under another, a negative margin.
  EXPECT_LT(t.notes()[0].value, 0.0f);
  // Before господи мя` wins by more than the margin a change needs.
  EXPECT_GT(t.notes()[1].value, 0.7f);
  EXPECT_NEAR(t.notes()[2].value, 9.0 / 12.0, 1e-6);  // the commonest, its share
}
