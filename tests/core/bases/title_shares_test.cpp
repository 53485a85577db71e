/*
 * Checks read_title_shares(), which reads titshare.txt into a table of two shares from 0 to 100
 * for each word, one for each usage. A temporary database holds the file, and share() looks up a
 * CP1251 word in any letter case. No file gives an empty table, but one bad line fails the whole
 * reading with the file and line named.
 */
#include "rubrikon/bases/title_shares.h"

#include <gtest/gtest.h>

#include "core/support/fixtures.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"

using namespace rubrikon;
using namespace rubrikon::bases;
using rubrikon::cp1251::operator""_cp;
using rubrikon::test::TempDir;

TEST(TitleShares, ReadsEachUsagesShareByWord) {
  TempDir db;
  // The Service share comes first, then the Bible one. A "-" stands for no share, yet the word
  // still counts as listed, so size() is 3.
  db.write("titshare.txt", {"дух 71 100", "Отче 96 -", "апостол 37 90"});
  const TitleShares shares = read_title_shares(db.database());
  EXPECT_EQ(shares.size(), 3u);
  struct Case {
    const char* word;
    TitleUsage usage;
    // Nothing means either a "-" or a word not listed; share() does not tell them apart.
    std::optional<int> want;
  } cases[] = {
      {"дух", TitleUsage::Service, 71},   {"дух", TitleUsage::Bible, 100},
      {"ДУХ", TitleUsage::Service, 71},                                                // any letter case
      {"отче", TitleUsage::Service, 96},  {"отче", TitleUsage::Bible, std::nullopt},   // never written
      {"апостол", TitleUsage::Bible, 90}, {"сын", TitleUsage::Service, std::nullopt},  // not listed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(shares.share(cp1251::from_utf8(c.word), c.usage), c.want);
  }
}

TEST(TitleShares, NoFileNoShares) {
  TempDir db;
  EXPECT_EQ(read_title_shares(db.database()).size(), 0u);
}

TEST(TitleShares, BadLinesNameFileAndLine) {
  struct Case {
    const char* label;
    std::string line;
    std::string message;
  } cases[] = {
      {"two fields", "дух 71", "expected WORD SERVICE BIBLE"},
      {"four fields", "дух 71 100 5", "expected WORD SERVICE BIBLE"},
      {"no word", " 71 100", "expected WORD SERVICE BIBLE"},
      {"not a number", "дух x 100", "'x' is not a valid integer value"},
      {"over 100", "дух 71 101", "'101' is not a share from 0 to 100"},
      {"below 0", "дух -1 50", "'-1' is not a share from 0 to 100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir db;
    db.write("titshare.txt", {"сын 50 50", c.line});
    try {
      read_title_shares(db.database());
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(e.path(), db.path() + "titshare.txt");
      EXPECT_EQ(e.line(), 2);
    }
  }
}
