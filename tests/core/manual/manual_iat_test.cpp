#include "rubrikon/manual/manual_iat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/support/fixtures.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"

namespace rubrikon::manual {
namespace {

using cp1251::operator""_cp;

class ManualIatTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.write("iatbasen.txt", {"река 2"}); }
  test::TempDir dir;
};

TEST_F(ManualIatTest, TwoIatsThenNoneRecordTheChainTheAutomaticStageFollows) {
  dir.write("prom2.txt", {"белее 3", "вера 9"});
  WorkingText text = test::text_in_face("и белее и вера");
  ManualIat stage(dir.shared_database());

  auto o = stage.answer(text, 2, false, AddToBase::Yes, false);
  EXPECT_EQ(o.changed, 4);
  EXPECT_FALSE(o.next_word);
  EXPECT_EQ(stage.copy(), "бэлее"_cp);
  o = stage.answer(text, 4, false, AddToBase::Yes, false);
  EXPECT_EQ(o.changed, 6);
  EXPECT_EQ(stage.copy(), "бэлэе"_cp);
  o = stage.answer(text, 0, true, AddToBase::Yes, true);
  EXPECT_EQ(o.changed, 0);
  EXPECT_TRUE(o.next_word);
  EXPECT_FALSE(o.stage_done);
  EXPECT_EQ(stage.copy(), "вера"_cp);

  EXPECT_EQ(cp1251::to_utf8(text.text()), "и бэлэе и вера");
  EXPECT_EQ(dir.lines("base_ad2.txt"), (std::vector<std::string>{"белее 2", "бэлее 4", "бэлэе 0"}));
}

TEST_F(ManualIatTest, AskOnceGivesEveryPlaceTheIatOfItsOwnCase) {
  dir.write("prom2.txt", {"Вера 1", "вера 7", "белее 14", "ВЕРА 20"});
  WorkingText text = test::text_in_face("Вера, вера и белее ВЕРА.");
  ManualIat stage(dir.shared_database(), AskOnce::EachWord);
  ASSERT_EQ(stage.word_count(), 2);
  EXPECT_EQ(stage.place_count(), 3);

  auto o = stage.answer(text, 2, false, AddToBase::Yes, false);
  EXPECT_EQ(o.changed, 2);
  EXPECT_EQ(o.changed_places, (std::vector<int>{2, 8, 21}));
  EXPECT_EQ(cp1251::to_utf8(text.text()), "Вэра, вэра и белее ВЭРА.");
  // A second answer on the same letter takes the iat back at every place,
  // and a third one places it again.
  o = stage.answer(text, 2, false, AddToBase::Yes, false);
  EXPECT_EQ(o.changed_places, (std::vector<int>{2, 8, 21}));
  EXPECT_EQ(cp1251::to_utf8(text.text()), "Вера, вера и белее ВЕРА.");
  o = stage.answer(text, 2, false, AddToBase::Yes, false);
  EXPECT_EQ(cp1251::to_utf8(text.text()), "Вэра, вэра и белее ВЭРА.");
  o = stage.answer(text, 0, true, AddToBase::Yes, true);
  EXPECT_TRUE(o.next_word);
  EXPECT_EQ(stage.current().word, "белее"_cp);
  EXPECT_EQ(stage.word_number(), 2);
  EXPECT_EQ(stage.place_count(), 1);
  o = stage.answer(text, 0, true, AddToBase::Yes, true);
  EXPECT_TRUE(o.stage_done);
  EXPECT_EQ(dir.lines("base_ad2.txt"), (std::vector<std::string>{"Вера 2", "Вэра 0", "белее 0"}));
}

TEST_F(ManualIatTest, EachPlaceAsksEveryListingAndChangesOnlyItsOwnPlace) {
  dir.write("prom2.txt", {"Вера 1", "вера 7"});
  WorkingText text = test::text_in_face("Вера, вера");
  ManualIat stage(dir.shared_database(), AskOnce::EachPlace);
  EXPECT_EQ(stage.word_count(), 2);
  const auto o = stage.answer(text, 2, false, AddToBase::Yes, false);
  EXPECT_EQ(o.changed_places, (std::vector<int>{2}));
  EXPECT_EQ(cp1251::to_utf8(text.text()), "Вэра, вера");
}

struct LetterCase {
  const char* label;
  const char* word;
  int position;
  const char* text_after;  // the word in the text after the answer
  const char* copy_after;  // the stage's copy after the answer
};

void PrintTo(const LetterCase& c, std::ostream* os) { *os << c.label; }

class IatLetterTest : public ManualIatTest, public ::testing::WithParamInterface<LetterCase> {};

TEST_P(IatLetterTest, LetterBecomesIatInTextAndCopyByItsOwnCase) {
  const LetterCase& c = GetParam();
  dir.write("prom2.txt", {std::string(c.word) + " 1"});
  WorkingText text = test::text_in_face(c.word, "Irmologion Acute");
  ManualIat stage(dir.shared_database());
  const auto o = stage.answer(text, c.position, false, AddToBase::Yes, false);
  EXPECT_EQ(o.changed, c.position);
  EXPECT_EQ(cp1251::to_utf8(text.text()), c.text_after);
  EXPECT_EQ(cp1251::to_utf8(stage.copy()), c.copy_after);
  // The new letter keeps the face of the one it replaced.
  EXPECT_EQ(text.face_at(c.position), "Irmologion Acute");
  // The line carries the copy as it was before the answer.
  EXPECT_EQ(dir.lines("base_ad2.txt"),
            (std::vector<std::string>{std::string(c.word) + " " + std::to_string(c.position)}));
}

INSTANTIATE_TEST_SUITE_P(Letters, IatLetterTest,
                         ::testing::Values(LetterCase{"small_ye", "белый", 2, "бэлый", "бэлый"},
                                           LetterCase{"capital_ye", "БЕЛЫЙ", 2, "БЭЛЫЙ", "БЭЛЫЙ"},
                                           LetterCase{"latin_small_e_gives_small_iat", "бeлый", 2, "бэлый", "бэлый"},
                                           LetterCase{"latin_capital_e", "бEлый", 2, "бЭлый", "бЭлый"}),
                         [](const auto& info) { return std::string(info.param.label); });

// A letter other than е is no iat answer: neither the text, nor the copy, nor
// the answers change, and the word is still asked.
TEST_F(ManualIatTest, ALetterThatIsNoEChangesAndRecordsNothing) {
  dir.write("prom2.txt", {"келии 1"});
  WorkingText text = test::text_in_face("келии");
  ManualIat stage(dir.shared_database());
  for (const int position : {1, 3, 4, 5}) {  // к, л, и, и
    const auto o = stage.answer(text, position, false, AddToBase::Yes, false);
    EXPECT_EQ(o.changed, 0) << position;
    EXPECT_TRUE(o.changed_places.empty()) << position;
    EXPECT_FALSE(o.stage_done) << position;
  }
  EXPECT_EQ(cp1251::to_utf8(text.text()), "келии");
  EXPECT_EQ(cp1251::to_utf8(stage.copy()), "келии");
  EXPECT_EQ(dir.lines("base_ad2.txt"), std::vector<std::string>{});
  // The е still takes its answer.
  EXPECT_EQ(stage.answer(text, 2, false, AddToBase::Yes, false).changed, 2);
  EXPECT_EQ(dir.lines("base_ad2.txt"), (std::vector<std::string>{"келии 2"}));
}

// A second click on a letter takes its iat back: in the text, in the copy,
// and in the answer lines, which stay the chain of the iats left.
struct TakeBackCase {
  const char* label;
  const char* text;         // the word at every place, and around it
  std::vector<int> clicks;  // positions clicked, then "none"
  const char* text_after;
  std::vector<std::string> lines;
};

void PrintTo(const TakeBackCase& c, std::ostream* os) { *os << c.label; }

class IatTakeBackTest : public ManualIatTest, public ::testing::WithParamInterface<TakeBackCase> {};

TEST_P(IatTakeBackTest, SecondClickUndoesTheFirst) {
  const TakeBackCase& c = GetParam();
  // Every word of the text is listed where it stands.
  const std::string page = cp1251::from_utf8(c.text);
  std::vector<std::string> listed;
  for (std::size_t at = 0; at < page.size();) {
    const std::size_t end = std::min(page.find(' ', at), page.size());
    listed.push_back(cp1251::to_utf8(page.substr(at, end - at)) + " " + std::to_string(at + 1));
    at = end + 1;
  }
  dir.write("prom2.txt", listed);
  WorkingText text = test::text_in_face(c.text);
  ManualIat stage(dir.shared_database(), AskOnce::EachWord);
  for (const int k : c.clicks) {
    const auto o = stage.answer(text, k, false, AddToBase::Yes, false);
    EXPECT_FALSE(o.changed_places.empty()) << k;
    EXPECT_FALSE(o.stage_done) << k;
  }
  EXPECT_EQ(cp1251::to_utf8(text.text()), c.text_after);
  EXPECT_TRUE(stage.answer(text, 0, true, AddToBase::Yes, true).stage_done);
  EXPECT_EQ(dir.lines("base_ad2.txt"), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, IatTakeBackTest,
    ::testing::Values(TakeBackCase{"once_and_back", "белый", {2, 2}, "белый", {"белый 0"}},
                      TakeBackCase{"back_and_again", "белый", {2, 2, 2}, "бэлый", {"белый 2", "бэлый 0"}},
                      // The first of two iats taken back: the second one's line
                      // now carries the word without the first.
                      TakeBackCase{"first_of_two", "белее", {2, 4, 2}, "белэе", {"белее 4", "белэе 0"}},
                      TakeBackCase{"second_of_two", "белее", {2, 4, 4}, "бэлее", {"белее 2", "бэлее 0"}},
                      // Each place gets back the letter it had: its case, a Latin e.
                      TakeBackCase{"latin_e", "бeлый", {2, 2}, "бeлый", {"бeлый 0"}},
                      TakeBackCase{"every_place_its_own_case", "белый БЕЛЫЙ", {2, 2}, "белый БЕЛЫЙ", {"белый 0"}}),
    [](const auto& info) { return std::string(info.param.label); });

// The word's own iat is no answer: a click on it neither records nor changes.
TEST_F(ManualIatTest, AnIatTheWordCameWithIsNoAnswer) {
  dir.write("prom2.txt", {"бэлый 1"});
  WorkingText text = test::text_in_face("бэлый");
  ManualIat stage(dir.shared_database());
  const auto o = stage.answer(text, 2, false, AddToBase::Yes, false);
  EXPECT_TRUE(o.changed_places.empty());
  EXPECT_EQ(cp1251::to_utf8(text.text()), "бэлый");
  EXPECT_EQ(dir.read_raw("base_ad2.txt"), "");
}

// Answers of earlier words stay in the answer file when a later word's iat
// is taken back.
TEST_F(ManualIatTest, TakingBackKeepsTheEarlierWordsLines) {
  dir.write("prom2.txt", {"вера 1", "белый 6"});
  WorkingText text = test::text_in_face("вера белый");
  ManualIat stage(dir.shared_database());
  stage.answer(text, 2, false, AddToBase::Yes, false);
  stage.answer(text, 0, true, AddToBase::Yes, true);
  stage.answer(text, 2, false, AddToBase::Yes, false);
  stage.answer(text, 2, false, AddToBase::Yes, false);
  EXPECT_EQ(cp1251::to_utf8(text.text()), "вэра белый");
  EXPECT_EQ(dir.lines("base_ad2.txt"), (std::vector<std::string>{"вера 2", "вэра 0"}));
}

TEST_F(ManualIatTest, OnlyNoneEndsTheLastWord) {
  dir.write("prom2.txt", {"белее 1"});
  WorkingText text = test::text_in_face("белее");
  ManualIat stage(dir.shared_database());
  EXPECT_FALSE(stage.answer(text, 2, false, AddToBase::Yes, false).stage_done);
  EXPECT_FALSE(stage.finished());
  const auto o = stage.answer(text, 0, true, AddToBase::Yes, true);
  EXPECT_TRUE(o.stage_done);
  EXPECT_FALSE(o.next_word);
  EXPECT_TRUE(stage.finished());
}

TEST_F(ManualIatTest, NextRecordsNothingAndMovesOn) {
  // "Next>>" arrives as a "none" answer with the box clear and word_done set.
  dir.write("prom2.txt", {"белый 1", "вера 7"});
  WorkingText text = test::text_in_face("белый вера");
  ManualIat stage(dir.shared_database());
  const auto o = stage.answer(text, 0, true, AddToBase::No, true);
  EXPECT_TRUE(o.next_word);
  EXPECT_EQ(stage.current().start, 7);
  EXPECT_EQ(dir.read_raw("base_ad2.txt"), "");
  EXPECT_EQ(cp1251::to_utf8(text.text()), "белый вера");
}

TEST_F(ManualIatTest, AnswersJoinTheIatBaseAtTheEnd) {
  dir.write("prom2.txt", {"белый 1"});
  WorkingText text = test::text_in_face("белый");
  ManualIat stage(dir.shared_database());
  stage.answer(text, 2, false, AddToBase::Yes, false);
  stage.answer(text, 0, true, AddToBase::Yes, true);
  stage.append_answers_to_base();
  EXPECT_EQ(dir.lines("iatbasen.txt"), (std::vector<std::string>{"река 2", "белый 2", "бэлый 0"}));
}

TEST_F(ManualIatTest, EmptyListLeavesTheIatBaseUnchanged) {
  dir.write("prom2.txt", {});
  ManualIat stage(dir.shared_database());
  EXPECT_TRUE(stage.finished());
  stage.append_answers_to_base();
  EXPECT_EQ(dir.lines("iatbasen.txt"), (std::vector<std::string>{"река 2"}));
}

TEST_F(ManualIatTest, MissingListIsFileNotFound) {
  const Error e = test::error_from([&] { ManualIat stage(dir.shared_database()); }, "a missing list was accepted");
  EXPECT_EQ(e.message(), "File not found");
  EXPECT_EQ(e.path(), dir.file("prom2.txt"));
}

}  // namespace
}  // namespace rubrikon::manual
