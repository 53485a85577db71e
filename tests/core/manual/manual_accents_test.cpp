#include "rubrikon/manual/manual_accents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/support/fixtures.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"

namespace rubrikon::manual {
namespace {

using cp1251::operator""_cp;

class ManualAccentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("udbasen.txt", {"бог 1 Acute"});
    dir.write("iatbasen.txt", {});
  }
  test::TempDir dir;
};

struct FaceCase {
  const char* label;
  int position;
  const char* type;
  int face_at;  // text position expected to carry the face; 0: none changes
  const char* face;
};

// The row's name in messages, instead of the bytes of the struct.
void PrintTo(const FaceCase& c, std::ostream* os) { *os << c.label; }

class AccentFaceTest : public ManualAccentsTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(AccentFaceTest, AnswerSetsTheFaceOfOneLetterAndRecordsTheLine) {
  const FaceCase& c = GetParam();
  // "и слово": the word starts at position 3.
  dir.write("prom.txt", {"слово 3"});
  WorkingText text = test::text_in_face("и слово");
  ManualAccents stage(dir.shared_database());
  ASSERT_FALSE(stage.finished());
  EXPECT_EQ(stage.word_length(), 5);

  EXPECT_EQ(stage.answer(text, c.position, c.type, AddToBase::Yes, IatChecking::Off), c.face_at);
  for (int p = 1; p <= text.length(); ++p)
    EXPECT_EQ(text.face_at(p), p == c.face_at ? std::string(c.face) : "Irmologion") << "at " << p;
  EXPECT_TRUE(stage.finished());
  EXPECT_EQ(dir.lines("base_add.txt"),
            (std::vector<std::string>{"слово " + std::to_string(c.position) + " " + c.type}));
}

INSTANTIATE_TEST_SUITE_P(Faces, AccentFaceTest,
                         ::testing::Values(FaceCase{"acute_on_first_letter", 1, "Acute", 3, "Irmologion BrthAcute"},
                                           FaceCase{"grave_inside", 3, "Grave", 5, "Irmologion Grave"},
                                           FaceCase{"circumflex_last", 5, "Circumflex", 7, "Irmologion Circumflex"},
                                           FaceCase{"none_changes_no_face", 2, "none", 0, ""},
                                           FaceCase{"empty_type_still_names_a_face", 2, "", 4, "Irmologion "}),
                         [](const auto& info) { return std::string(info.param.label); });

// A word the guess accented is asked with its guess in the text: the answer
// takes the guessed accent away from any other letter (a first letter keeps
// its breathing), and "none" takes it away altogether.
TEST_F(ManualAccentsTest, AnAnswerReplacesTheAccentTheGuessPlaced) {
  struct Row {
    const char* faces;  // "и озеро", the guess's accent in it
    int position;
    const char* type;
    const char* after;
  };
  const Row rows[] = {
      {"B.B.A..", 3, "Grave", "B.B.G.."},  // on the guessed letter: its type changes
      {"B.B.A..", 1, "Acute", "B.a...."},  // elsewhere: the guessed one goes
      {"B.a....", 3, "Acute", "B.B.A.."},  // a guessed first letter keeps its breathing
      {"B.B.A..", 1, "none", "B.B...."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.faces) + " " + r.type);
    dir.write("prom.txt", {"озеро 3"});
    WorkingText text = test::make_text("и озеро", r.faces);
    ManualAccents stage(dir.shared_database());
    stage.answer(text, r.position, r.type, AddToBase::No, IatChecking::Off);
    EXPECT_EQ(test::face_map(text), r.after);
  }
}

TEST_F(ManualAccentsTest, UntickedBoxRecordsNothingButStillPlacesTheAccent) {
  dir.write("prom.txt", {"слово 1", "слово 7"});
  WorkingText text = test::text_in_face("слово слово");
  ManualAccents stage(dir.shared_database());
  EXPECT_EQ(stage.answer(text, 2, "Acute", AddToBase::No, IatChecking::Off), 2);
  // The same word listed twice is asked twice.
  ASSERT_FALSE(stage.finished());
  EXPECT_EQ(stage.current().start, 7);
  EXPECT_EQ(stage.answer(text, 2, "Acute", AddToBase::Yes, IatChecking::Off), 8);
  EXPECT_EQ(dir.lines("base_add.txt"), (std::vector<std::string>{"слово 2 Acute"}));
}

// One word at three places in three cases, and another word after it.
class AskOnceAccentsTest : public ManualAccentsTest {
 protected:
  void SetUp() override {
    ManualAccentsTest::SetUp();
    dir.write("prom.txt", {"Слово 1", "слово 9", "СЛОВО 16", "дело 23"});
  }
  WorkingText text = test::text_in_face("Слово и слово, СЛОВО, дело");
};

TEST_F(AskOnceAccentsTest, OneAnswerAccentsEveryPlaceAndRecordsOneLine) {
  ManualAccents stage(dir.shared_database(), AskOnce::EachWord);
  ASSERT_EQ(stage.word_count(), 2);
  EXPECT_EQ(stage.word_number(), 1);
  EXPECT_EQ(stage.place_count(), 3);

  EXPECT_EQ(stage.answer(text, 3, "Acute", AddToBase::Yes, IatChecking::Off), 3);
  EXPECT_EQ(stage.changed_places(), (std::vector<int>{3, 11, 18}));
  for (const int at : {3, 11, 18}) EXPECT_EQ(text.face_at(at), "Irmologion Acute") << "at " << at;
  EXPECT_EQ(text.face_at(25), test::kPlainFace);
  // The faces change, the letters and their case do not.
  EXPECT_EQ(cp1251::to_utf8(text.text()), "Слово и слово, СЛОВО, дело");

  ASSERT_FALSE(stage.finished());
  EXPECT_EQ(stage.current().word, "дело"_cp);
  EXPECT_EQ(stage.word_number(), 2);
  EXPECT_EQ(stage.place_count(), 1);
  stage.answer(text, 2, "Grave", AddToBase::Yes, IatChecking::Off);
  EXPECT_TRUE(stage.finished());
  EXPECT_EQ(dir.lines("base_add.txt"), (std::vector<std::string>{"Слово 3 Acute", "дело 2 Grave"}));
}

TEST_F(AskOnceAccentsTest, EachPlaceAsksEveryListingAndAccentsOnlyItsOwnPlace) {
  ManualAccents stage(dir.shared_database(), AskOnce::EachPlace);
  EXPECT_EQ(stage.word_count(), 4);
  EXPECT_EQ(stage.place_count(), 1);
  EXPECT_EQ(stage.answer(text, 3, "Acute", AddToBase::Yes, IatChecking::Off), 3);
  EXPECT_EQ(stage.changed_places(), (std::vector<int>{3}));
  EXPECT_EQ(text.face_at(11), test::kPlainFace);
  // A homograph: the second place takes another answer.
  EXPECT_EQ(stage.current().start, 9);
  EXPECT_EQ(stage.answer(text, 5, "Grave", AddToBase::No, IatChecking::Off), 13);
  EXPECT_EQ(text.face_at(13), "Irmologion Grave");
  EXPECT_EQ(text.face_at(20), test::kPlainFace);
}

TEST_F(AskOnceAccentsTest, NoneAndPlacesBeyondTheTextChangeNothingThere) {
  dir.write("prom.txt", {"слово 1", "Слово 40"});
  WorkingText short_text = test::text_in_face("слово");
  ManualAccents stage(dir.shared_database(), AskOnce::EachWord);
  EXPECT_EQ(stage.place_count(), 2);
  EXPECT_EQ(stage.answer(short_text, 3, "Acute", AddToBase::Yes, IatChecking::Off), 3);
  EXPECT_EQ(stage.changed_places(), (std::vector<int>{3}));

  dir.write("prom.txt", {"слово 1", "Слово 9"});
  ManualAccents again(dir.shared_database(), AskOnce::EachWord);
  EXPECT_EQ(again.answer(text, 3, "none", AddToBase::Yes, IatChecking::Off), 0);
  EXPECT_TRUE(again.changed_places().empty());
  EXPECT_EQ(text.face_at(11), test::kPlainFace);
}

TEST_F(ManualAccentsTest, IatCheckingRecordsEveryIatFormOfTheChain) {
  // Two iats: белее -> бэлее (position 2) -> бэлэе (position 4) -> end.
  dir.write("iatbasen.txt", {"белее 2", "бэлее 4", "бэлэе 0"});
  dir.write("prom.txt", {"белее 1"});
  WorkingText text = test::text_in_face("белее");
  ManualAccents stage(dir.shared_database());
  stage.answer(text, 2, "Acute", AddToBase::Yes, IatChecking::On);
  EXPECT_EQ(dir.lines("base_add.txt"), (std::vector<std::string>{"белее 2 Acute", "бэлее 2 Acute", "бэлэе 2 Acute"}));
}

TEST_F(ManualAccentsTest, IatCheckingRecordsIatFormsEvenWhenTheBoxIsClear) {
  // "Next>>" on белый: nothing for белый itself, the iat form with "none".
  dir.write("iatbasen.txt", {"белый 2"});
  dir.write("prom.txt", {"белый 1"});
  WorkingText text = test::text_in_face("белый");
  ManualAccents stage(dir.shared_database());
  EXPECT_EQ(stage.answer(text, 1, "none", AddToBase::No, IatChecking::On), 0);
  EXPECT_EQ(dir.lines("base_add.txt"), (std::vector<std::string>{"бэлый 1 none"}));
}

TEST_F(ManualAccentsTest, IatChainThatNamesAnIatLetterOrALetterBeyondTheWordEnds) {
  struct Case {
    std::vector<std::string> iat_base;
    std::vector<std::string> recorded;
  };
  const Case cases[] = {
      // бэлый 2 names the iat it has already got: the form would repeat for ever.
      {{"белый 2", "бэлый 2"}, {"белый 3 Grave", "бэлый 3 Grave"}},
      // the capital iat counts as already placed, case ignored
      {{"белый 2", "бЭлый 2"}, {"белый 3 Grave", "бэлый 3 Grave"}},
      // a position beyond the word names no letter
      {{"белый 9"}, {"белый 3 Grave"}},
      {{"белый -1"}, {"белый 3 Grave"}},
  };
  for (const Case& c : cases) {
    dir.write("iatbasen.txt", c.iat_base);
    dir.write("prom.txt", {"белый 1"});
    WorkingText text = test::text_in_face("белый");
    ManualAccents stage(dir.shared_database());
    stage.answer(text, 3, "Grave", AddToBase::Yes, IatChecking::On);
    EXPECT_EQ(dir.lines("base_add.txt"), c.recorded) << c.iat_base.back();
  }
}

TEST_F(ManualAccentsTest, AnswersJoinTheAccentBaseInOrderSkippingEmptyLines) {
  dir.write("prom.txt", {"раз 1", "два 5"});
  WorkingText text = test::text_in_face("раз два");
  ManualAccents stage(dir.shared_database());
  stage.answer(text, 2, "Acute", AddToBase::Yes, IatChecking::Off);
  stage.answer(text, 3, "none", AddToBase::Yes, IatChecking::Off);
  // A hand-edited answer file with an empty line in it.
  dir.write_raw("base_add.txt", dir.read_raw("base_add.txt") + "\r\n");
  stage.append_answers_to_base();
  EXPECT_EQ(dir.lines("udbasen.txt"), (std::vector<std::string>{"бог 1 Acute", "раз 2 Acute", "два 3 none"}));
  EXPECT_EQ(dir.lines("base_add.txt"), (std::vector<std::string>{"раз 2 Acute", "два 3 none", ""}));
}

TEST_F(ManualAccentsTest, EmptyListEndsAtOnceAndEmptiesTheAnswerFile) {
  dir.write("prom.txt", {});
  dir.write("base_add.txt", {"старый 1 Acute"});
  ManualAccents stage(dir.shared_database());
  EXPECT_TRUE(stage.finished());
  EXPECT_EQ(dir.read_raw("base_add.txt"), "");
  stage.append_answers_to_base();
  EXPECT_EQ(dir.lines("udbasen.txt"), (std::vector<std::string>{"бог 1 Acute"}));
}

TEST_F(ManualAccentsTest, MissingAccentBaseFailsTheAppendAndKeepsTheAnswers) {
  dir.write("prom.txt", {"раз 1"});
  std::filesystem::remove(dir.file("udbasen.txt"));
  WorkingText text = test::text_in_face("раз");
  ManualAccents stage(dir.shared_database());
  stage.answer(text, 1, "Acute", AddToBase::Yes, IatChecking::Off);
  const Error e = test::error_from([&] { stage.append_answers_to_base(); }, "appended to a missing base");
  EXPECT_EQ(e.message(), "File not found");
  EXPECT_EQ(e.path(), dir.file("udbasen.txt"));
  EXPECT_FALSE(dir.exists("udbasen.txt"));
  EXPECT_EQ(dir.lines("base_add.txt"), (std::vector<std::string>{"раз 1 Acute"}));
}

TEST_F(ManualAccentsTest, MalformedListIsRefusedBeforeAnyAnswerAndLeavesTheAnswerFile) {
  dir.write("prom.txt", {"раз 1", "мусор"});
  dir.write("base_add.txt", {"прежний 1 Acute"});
  const Error e =
      test::error_from([&] { ManualAccents stage(dir.shared_database()); }, "a malformed list was accepted");
  EXPECT_EQ(e.message(), "'" + "мусор"_cp + "' is not a valid integer value");
  EXPECT_EQ(e.line(), 2);
  EXPECT_EQ(dir.lines("base_add.txt"), (std::vector<std::string>{"прежний 1 Acute"}));
}

TEST_F(ManualAccentsTest, StartBeyondTheTextIsRecordedButNotApplied) {
  dir.write("prom.txt", {"слово 40"});
  WorkingText text = test::text_in_face("слово");
  ManualAccents stage(dir.shared_database());
  EXPECT_EQ(stage.answer(text, 2, "Acute", AddToBase::Yes, IatChecking::Off), 0);
  for (int p = 1; p <= text.length(); ++p) EXPECT_EQ(text.face_at(p), "Irmologion");
  EXPECT_EQ(dir.lines("base_add.txt"), (std::vector<std::string>{"слово 2 Acute"}));
}

}  // namespace
}  // namespace rubrikon::manual
