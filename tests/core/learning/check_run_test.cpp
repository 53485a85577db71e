#include "learning/check_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/support/fixtures.h"
#include "rubrikon/cp1251.h"

using namespace rubrikon;
using rubrikon::learning_detail::CheckDatabase;
using rubrikon::learning_detail::CheckWord;
using rubrikon::learning_detail::LearntLines;

namespace {

// A word of letters no stage changes without a base line: consonants that
// no letter step touches, each followed by а, one word for each number.
std::string word_of(std::size_t k) {
  static const char* const kConsonants[] = {"б", "в", "г", "д", "л", "м", "н", "п", "р", "т"};
  std::string w;
  do {
    w += kConsonants[k % 10];
    w += "а";
    k /= 10;
  } while (k > 0);
  return cp1251::from_utf8(w);
}

// Checking in parts side by side tells each word apart as one text does:
// every third word is expected with a letter it does not come out with, so
// a word judged by its neighbour's line, at a part's edge or anywhere,
// shows.
TEST(LearningCheck, PartsSideBySideJudgeEachWordAsOneTextDoes) {
  const test::TempDir db;
  for (const char* name : {"udbasen.txt", "iatbasen.txt", "fbasen.txt", "vbasen.txt", "wbasen.txt", "sbasen.txt",
                           "titbasen.txt", "titbase2.txt", "korbasen.txt", "sufbasen.txt"})
    db.write(name, std::vector<std::string>{});
  CheckDatabase check(db.database());
  check.write(LearntLines{});

  constexpr std::size_t kWords = 3 * 4096 + 77;
  std::vector<std::vector<std::string>> faces(kWords);
  std::vector<CheckWord> words;
  std::vector<bool> expected;
  for (std::size_t k = 0; k < kWords; ++k) {
    const std::string typed = word_of(k);
    faces[k].assign(typed.size(), "IRMOLOGION");
    std::string want = typed;
    if (k % 3 == 0) want.back() = cp1251::from_utf8("о")[0];
    words.push_back({typed, want, &faces[k]});
    expected.push_back(k % 3 != 0);
  }
  const std::vector<bool> one = check.convert(words, nullptr, {}, {}, 1);
  ASSERT_EQ(one, expected) << "in one text";
  for (const std::size_t parts : {2u, 3u, 7u, 8u})
    EXPECT_EQ(check.convert(words, nullptr, {}, {}, parts), expected) << parts << " parts";
}

// A stop asked for while the parts convert gives no answer.
TEST(LearningCheck, AStopGivesNoAnswer) {
  const test::TempDir db;
  for (const char* name : {"udbasen.txt", "iatbasen.txt", "fbasen.txt", "vbasen.txt", "wbasen.txt", "sbasen.txt",
                           "titbasen.txt", "titbase2.txt", "korbasen.txt", "sufbasen.txt"})
    db.write(name, std::vector<std::string>{});
  CheckDatabase check(db.database());
  check.write(LearntLines{});
  const std::vector<std::string> faces(2, "IRMOLOGION");
  const std::vector<CheckWord> words(5000, CheckWord{word_of(1), word_of(1), &faces});
  EXPECT_EQ(check.convert(
                words, nullptr, {}, [] { return true; }, 4),
            std::vector<bool>{});
  EXPECT_EQ(check.convert(words, nullptr, {}, {}, 4), std::vector<bool>(5000, true));
}

}  // namespace
