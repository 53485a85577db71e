// The error base: its keys, its lines, and the database's copy of it.

#include "rubrikon/review/error_base.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/support/fixtures.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"
#include "rubrikon/maintenance/link_bases.h"
#include "rubrikon/maintenance/sort_bases.h"

using namespace rubrikon;
using rubrikon::test::make_text;
using rubrikon::test::TempDir;

namespace {

std::string utf8(const std::string& bytes) { return cp1251::to_utf8(bytes); }

}  // namespace

TEST(ErrorBase, KeysAreTheModernWordAndTheWrittenFormWithItsFaces) {
  struct Case {
    const char* text;
    const char* faces;  // one letter per byte (fixtures.h), plain past its end
    const char* word;
    const char* form;
  } cases[] = {
      {"Блаженни", ".T..A", "блаженни", "бл[simplextitled]аже[acute]нни"},
      {"АЗЪ", "a", "аз", "а[brthacute]зъ"},        // small letters, whatever the case written
      {"мэсяцъ", ".u", "месяц", "мэ[acute]сяцъ"},  // iat reads as е; a face's letter case does not matter
      {"слово", "", "слово", "слово"},
  };
  for (const auto& c : cases) {
    const WorkingText t = make_text(c.text, c.faces);
    const int n = t.length();
    EXPECT_EQ(utf8(review::word_key(t, 1, n)), c.word) << c.text;
    EXPECT_EQ(utf8(review::form_key(t, 1, n)), c.form) << c.text;
  }
}

TEST(ErrorBase, AWordCountsEveryFormAndAFormOnlyItself) {
  review::ErrorBase b;
  b.add("w", "a", {10, 1});
  b.add("w", "b", {4, 3});
  b.add("w", "a", {5, 1});  // the same form again (two databases linked): the counts add up
  b.add("v", "a", {2, 0});
  const auto a = b.find("w", "a");
  EXPECT_EQ(a.form.seen, 15);
  EXPECT_EQ(a.form.wrong, 2);
  EXPECT_EQ(a.word.seen, 19);
  EXPECT_EQ(a.word.wrong, 5);
  const auto other = b.find("w", "c");  // a form never written for a word written otherwise
  EXPECT_EQ(other.form.seen, 0);
  EXPECT_EQ(other.word.seen, 19);
  const auto none = b.find("u", "a");
  EXPECT_EQ(none.word.seen, 0);
  EXPECT_EQ(none.form.seen, 0);
  EXPECT_EQ(b.lines(), (std::vector<std::string>{"v a 2 0", "w a 15 2", "w b 4 3"}));
}

TEST(ErrorBase, ReadsItsLinesAndNamesTheLineThatIsNone) {
  TempDir dir;
  dir.write("errbasen.txt", {"Слово сло[acute]во 12 3", "слово сл[acute]ово 2 2"});
  const review::ErrorBase b = review::read_error_base(dir.file("errbasen.txt"));
  const auto r = b.find(cp1251::from_utf8("слово"), cp1251::from_utf8("сло[acute]во"));  // case ignored
  EXPECT_EQ(r.form.seen, 12);
  EXPECT_EQ(r.form.wrong, 3);
  EXPECT_EQ(r.word.seen, 14);
  EXPECT_EQ(r.word.wrong, 5);

  struct Bad {
    const char* line;
    const char* why;
  } bad[] = {
      {"слово сло[acute]во 12", "expected WORD FORM SEEN WRONG"},
      {"слово сло[acute]во 12 3 4", "expected WORD FORM SEEN WRONG"},
      {"слово  12 3", "expected WORD FORM SEEN WRONG"},
      {"слово сло[acute]во x 3", "is not a valid integer value"},
      {"слово сло[acute]во 2 3", "WRONG <= SEEN"},
      {"слово сло[acute]во 0 0", "SEEN at least 1"},
      {"слово сло[acute]во 5 -1", "WRONG <= SEEN"},
  };
  for (const auto& c : bad) {
    dir.write("errbasen.txt", {"а а[brthacute] 1 0", c.line});
    const Error e = test::error_from([&] { review::read_error_base(dir.file("errbasen.txt")); });
    EXPECT_NE(e.message().find(c.why), std::string::npos) << c.line << ": " << e.message();
    EXPECT_EQ(e.line(), 2) << c.line;
  }
}

TEST(ErrorBase, TheDatabaseReadsItOnceAndAgainWhenItChanges) {
  TempDir dir;
  const auto none = review::error_base(dir.database());
  EXPECT_TRUE(none->empty());  // a database made before the file was
  dir.write("errbasen.txt", {"слово слово 3 1"});
  const auto first = review::error_base(dir.database());
  EXPECT_EQ(first->size(), 1u);
  EXPECT_EQ(review::error_base(dir.database()), first);  // the same copy while the file stays
  dir.write("errbasen.txt", {"слово слово 3 1", "слово слова 1 1"});
  std::filesystem::last_write_time(
      dir.file("errbasen.txt"), std::filesystem::last_write_time(dir.file("errbasen.txt")) + std::chrono::seconds(2));
  EXPECT_EQ(review::error_base(dir.database())->size(), 2u);
}

// Link bases adds the lines another database's error base has and this one
// lacks (making it when there is none), their counts adding up when read;
// Sort bases takes out a line that repeats an earlier one.
TEST(ErrorBase, SortAndLinkTreatItAsTheOtherBases) {
  TempDir db, other;
  for (const char* name : {"udbasen.txt", "iatbasen.txt", "fbasen.txt", "vbasen.txt", "wbasen.txt", "sbasen.txt",
                           "titbasen.txt", "titbase2.txt"})
    db.write(name, {});
  other.write("errbasen.txt", {"слово сло[acute]во 12 3", "аз а[brthacute]зъ 40 0"});
  Settings settings;
  const std::string linked = maintenance::link_bases(other.path(), db.database(), settings);
  EXPECT_NE(linked.find("errbasen.txt  linked 2 records"), std::string::npos) << linked;
  EXPECT_EQ(db.lines("errbasen.txt"), (std::vector<std::string>{"слово сло[acute]во 12 3", "аз а[brthacute]зъ 40 0"}));
  db.write("errbasen.txt", {"слово сло[acute]во 12 3", "аз а[brthacute]зъ 40 0", "СЛОВО СЛО[ACUTE]ВО 12 3"});
  const std::string sorted = maintenance::sort_bases(db.database(), settings);
  EXPECT_NE(sorted.find("errbasen.txt 1 records deleted"), std::string::npos) << sorted;
  EXPECT_EQ(db.lines("errbasen.txt"), (std::vector<std::string>{"слово сло[acute]во 12 3", "аз а[brthacute]зъ 40 0"}));
}
