#include "rubrikon/manual/unplaced_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/support/fixtures.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"

namespace rubrikon::manual {
namespace {

using cp1251::operator""_cp;

struct ListCase {
  const char* label;
  std::string bytes;  // the file as stored
  std::vector<UnplacedWord> words;
  std::string error;  // the system's message when the list must be refused
  int error_line = 0;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.label; }

class UnplacedWordsTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(UnplacedWordsTest, ReadsTheListUpToItsFirstEmptyLine) {
  const ListCase& c = GetParam();
  test::TempDir dir;
  dir.write_raw("prom.txt", c.bytes);
  if (c.error.empty()) {
    EXPECT_EQ(read_unplaced_words(dir.file("prom.txt")), c.words);
    return;
  }
  const Error e = test::error_from([&] { read_unplaced_words(dir.file("prom.txt")); }, "the list was accepted");
  EXPECT_EQ(e.message(), c.error);
  EXPECT_EQ(e.line(), c.error_line);
  EXPECT_EQ(e.path(), dir.file("prom.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, UnplacedWordsTest,
    ::testing::Values(
        ListCase{"two_words", "слово 5\r\nдругое 12\r\n"_cp, {{"слово"_cp, 5}, {"другое"_cp, 12}}, "", 0},
        ListCase{"empty_file", "", {}, "", 0},
        ListCase{"stops_at_empty_line", "слово 5\r\n\r\nпосле 9\r\n"_cp, {{"слово"_cp, 5}}, "", 0},
        ListCase{"bad_line_after_the_empty_one_is_never_read", "слово 5\r\n\r\nмусор\r\n"_cp, {{"слово"_cp, 5}}, "", 0},
        ListCase{"last_line_without_line_end", "слово 5\r\nещё 8"_cp, {{"слово"_cp, 5}, {"ещё"_cp, 8}}, "", 0},
        ListCase{"line_without_blank",
                 "слово 5\r\nбезпробела\r\n"_cp,
                 {},
                 std::string("'") + "безпробела"_cp + "' is not a valid integer value",
                 2},
        ListCase{"start_not_a_number", "слово 5x\r\n"_cp, {}, "'5x' is not a valid integer value", 1},
        ListCase{
            "lf_line_ends_of_a_linux_editor", "слово 5\nдругое 12\n"_cp, {{"слово"_cp, 5}, {"другое"_cp, 12}}, "", 0},
        ListCase{"lone_lf_ends_a_line", "а 1\nб x\r\n"_cp, {}, "'x' is not a valid integer value", 2}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(UnplacedWords, MissingListIsFileNotFound) {
  test::TempDir dir;
  const Error e = test::error_from([&] { read_unplaced_words(dir.file("prom2.txt")); }, "a missing list was accepted");
  EXPECT_EQ(e.message(), "File not found");
  EXPECT_EQ(e.path(), dir.file("prom2.txt"));
}

TEST(UnplacedWords, PaddedWordFillsSeventeenAndLeavesLongerWords) {
  EXPECT_EQ(padded_word("абв"_cp), "абв"_cp + std::string(14, ' '));
  EXPECT_EQ(padded_word(""), std::string(17, ' '));
  const std::string twenty(20, 'a');
  EXPECT_EQ(padded_word(twenty), twenty);
}

struct GroupCase {
  const char* label;
  std::vector<UnplacedWord> listed;
  AskOnce mode;
  std::vector<std::string> words;                 // the words asked, in order
  std::vector<std::vector<std::int32_t>> places;  // the starts each one answers for
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.label; }

class GroupWordsTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupWordsTest, WordsAreAskedOnceWithEveryPlaceOrEachOnItsOwn) {
  const GroupCase& c = GetParam();
  const AskedWords asked = group_words(c.listed, c.mode);
  std::vector<std::string> words;
  for (const UnplacedWord& w : asked.words) words.push_back(w.word);
  EXPECT_EQ(words, c.words);
  EXPECT_EQ(asked.places, c.places);
  for (std::size_t i = 0; i < asked.words.size(); ++i)
    EXPECT_EQ(asked.places[i].front(), asked.words[i].start) << "word " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Groups, GroupWordsTest,
    ::testing::Values(GroupCase{"case_is_ignored_and_the_first_listing_names_the_word",
                                {{"Слово"_cp, 1}, {"дело"_cp, 7}, {"СЛОВО"_cp, 12}, {"слово"_cp, 18}},
                                AskOnce::EachWord,
                                {"Слово"_cp, "дело"_cp},
                                {{1, 12, 18}, {7}}},
                      GroupCase{"different_letters_stay_apart",
                                {{"вера"_cp, 1}, {"веру"_cp, 6}, {"вер"_cp, 11}},
                                AskOnce::EachWord,
                                {"вера"_cp, "веру"_cp, "вер"_cp},
                                {{1}, {6}, {11}}},
                      GroupCase{"each_place_keeps_every_listing",
                                {{"Слово"_cp, 1}, {"слово"_cp, 7}},
                                AskOnce::EachPlace,
                                {"Слово"_cp, "слово"_cp},
                                {{1}, {7}}},
                      GroupCase{"empty_list", {}, AskOnce::EachWord, {}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace rubrikon::manual
