#include "rubrikon/bases/title_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/support/fixtures.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"

using namespace rubrikon;
using namespace rubrikon::bases;
using rubrikon::cp1251::operator""_cp;
using rubrikon::test::TempDir;

TEST(TitleList, LoadsBothFilesInOrderWithFaceNamesWhole) {
  TempDir db;
  db.write("sbasen.txt", {"зв 1"});
  db.write("titbasen.txt", {"бог бг 2 Irmologion SimplexTitled", "господь гдь 2 Irmologion  Two  Blanks "});
  db.write("titbase2.txt", {"от t 1 Irmologion"});
  TitleList list;
  slova_init(db.database(), list);
  ASSERT_EQ(list.entries.size(), 3u);
  EXPECT_EQ(list.main_count, 2u);
  EXPECT_EQ(list.entries[0], (TitleEntry{"бог"_cp, "бг"_cp, 2, "Irmologion SimplexTitled"}));
  EXPECT_EQ(list.entries[1].face, "Irmologion  Two  Blanks ");  // the rest of the line, untrimmed
  EXPECT_EQ(list.entries[2], (TitleEntry{"от"_cp, "t", 1, "Irmologion"}));
}

// The superscript letter after a tab: the face ends before it; a line
// without one holds none, and one whose letter has no small form is a wrong
// line, passed over.
TEST(TitleList, ASuperscriptLetterAfterTheFace) {
  TempDir db;
  db.write("sbasen.txt", {});
  db.write("titbasen.txt", {"господи гди 2 Irmologion SimplexTitled\tс", "свет свт 2 Irmologion SimplexTitled\tЭ",
                            "бог бг 2 Irmologion SimplexTitled\tй", "дух дх 2 Irmologion SimplexTitled"});
  db.write("titbase2.txt", {"богородице бце 2 Irmologion SimplexTitled\tд"});
  TitleList list;
  slova_init(db.database(), list);
  const std::pair<std::string, char32_t> want[] = {
      {"Irmologion SimplexTitled", U'\u2DED'},
      {"Irmologion SimplexTitled", U'\u2DFA'},
      {"Irmologion SimplexTitled", 0},
      {"Irmologion SimplexTitled", U'\u2DE3'},
  };
  ASSERT_EQ(list.entries.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(list.entries[i].face, want[i].first) << i;
    EXPECT_EQ(list.entries[i].superscript, want[i].second) << i;
  }
}

TEST(TitleList, EmptySecondFileAndNoCapacityLimit) {
  TempDir db;
  db.write("sbasen.txt", {});
  std::vector<std::string> many;
  for (int i = 0; i < 6000; ++i) many.push_back("w" + std::to_string(i) + " r 1 Irmologion");
  db.write("titbasen.txt", many);
  db.write("titbase2.txt", {});
  TitleList list;
  slova_init(db.database(), list);
  EXPECT_EQ(list.main_count, 6000u);
  ASSERT_EQ(list.entries.size(), 6000u);
  EXPECT_EQ(list.entries.back().word, "w5999");
}

TEST(TitleList, FailuresEmptyTheListAsFarAsTheyReach) {
  struct Case {
    const char* label;
    std::vector<std::string> sbase, title1, title2;  // "-" as the only line: the file is missing
    std::string message, file;
    int line;
    std::size_t main_count;
  } cases[] = {
      {"missing zelo base", {"-"}, {"a b 1 F"}, {}, "File not found", "sbasen.txt", 0, 0},
      {"missing first title base", {}, {"-"}, {}, "File not found", "titbasen.txt", 0, 0},
      {"missing second title base", {}, {"a b 1 F"}, {"-"}, "File not found", "titbase2.txt", 0, 1},
      {"a word where the number goes",
       {},
       {"a b 1 F", "c d e F"},
       {},
       "'e' is not a valid integer value",
       "titbasen.txt",
       2,
       0},
      {"fewer than three spaces", {}, {"a b 1"}, {}, "'' is not a valid integer value", "titbasen.txt", 1, 0},
      {"an empty line", {}, {"a b 1 F", ""}, {}, "'' is not a valid integer value", "titbasen.txt", 2, 0},
      {"bad line in the second file",
       {},
       {"a b 1 F"},
       {"x y 1 F", "x y"},
       "'' is not a valid integer value",
       "titbase2.txt",
       2,
       1},
  };
  for (const auto& c : cases) {
    TempDir db;
    auto put = [&](const char* name, const std::vector<std::string>& lines) {
      if (lines.size() == 1 && lines[0] == "-") return;
      db.write(name, lines);
    };
    put("sbasen.txt", c.sbase);
    put("titbasen.txt", c.title1);
    put("titbase2.txt", c.title2);
    TitleList list;
    list.entries.push_back({"old", "o", 1, "F"});  // a previous load
    list.main_count = 1;
    const Error e = test::error_from([&] { slova_init(db.database(), list); }, c.label);
    EXPECT_EQ(e.message(), c.message) << c.label;
    EXPECT_EQ(e.path(), db.file(c.file)) << c.label;
    EXPECT_EQ(e.line(), c.line) << c.label;
    EXPECT_TRUE(list.entries.empty()) << c.label << ": entries in use after a failed load";
    EXPECT_EQ(list.main_count, c.main_count) << c.label;
  }
}

// Each usage reads its own pair of title bases and nothing of the other's;
// the service books' pair is the default.
TEST(TitleList, EachUsageReadsItsOwnPair) {
  TempDir db;
  db.write("sbasen.txt", {});
  db.write("titbasen.txt", {"давид двд 2 T", "сын сн 2 T"});
  db.write("titbase2.txt", {"от t 1 Irmologion"});
  db.write("titbible.txt", {"зачало зач 3 T"});
  db.write("titbible2.txt", {"апостол апл 3 T", "от t 1 Irmologion"});
  struct Case {
    const char* label;
    std::optional<TitleUsage> usage;  // nothing: the default
    std::vector<std::string> words;
    std::size_t main_count;
  } cases[] = {
      {"default", std::nullopt, {"давид", "сын", "от"}, 2},
      {"service", TitleUsage::Service, {"давид", "сын", "от"}, 2},
      {"bible", TitleUsage::Bible, {"зачало", "апостол", "от"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TitleList list;
    if (c.usage)
      slova_init(db.database(), list, *c.usage);
    else
      slova_init(db.database(), list);
    std::vector<std::string> words;
    for (const auto& e : list.entries) words.push_back(cp1251::lc(e.word));
    std::vector<std::string> want;
    for (const auto& w : c.words) want.push_back(cp1251::from_utf8(w));
    EXPECT_EQ(words, want);
    EXPECT_EQ(list.main_count, c.main_count);
  }
}

// A database made before the Bible's pair existed still converts in the
// service books' usage, and names the missing file in the Bible's.
TEST(TitleList, BibleUsageWithoutItsPairFailsNamingTheFile) {
  TempDir db;
  db.write("sbasen.txt", {});
  db.write("titbasen.txt", {"давид двд 2 T"});
  db.write("titbase2.txt", {});
  TitleList list;
  EXPECT_NO_THROW(slova_init(db.database(), list, TitleUsage::Service));
  EXPECT_EQ(list.entries.size(), 1u);
  for (const char* present : {"", "titbible.txt"}) {
    SCOPED_TRACE(present);
    if (*present) db.write(present, {"зачало зач 3 T"});
    const std::string missing = *present ? "titbible2.txt" : "titbible.txt";
    try {
      slova_init(db.database(), list, TitleUsage::Bible);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), "File not found");
      EXPECT_EQ(e.path(), db.path() + missing);
    }
    EXPECT_TRUE(list.entries.empty());
  }
}

TEST(TitleUsage, NamesBothWays) {
  for (const auto u : {TitleUsage::Service, TitleUsage::Bible}) EXPECT_EQ(usage_from_name(usage_name(u)), u);
  EXPECT_EQ(usage_name(TitleUsage::Service), "service");
  EXPECT_EQ(usage_name(TitleUsage::Bible), "bible");
  for (const char* other : {"", "Bible", "psalter", "service "}) EXPECT_EQ(usage_from_name(other), std::nullopt);
}

// The neighbour records of the usage followed, and what they say.
TEST(TitleNear, EachUsageReadsItsRecordsAndWeighsTheNeighbours) {
  TempDir db;
  db.write("sbasen.txt", {});
  for (const char* f : {"titbasen.txt", "titbase2.txt", "titbible.txt", "titbible2.txt"}) db.write(f, {});
  db.write("titctx.txt", {"дух 10 10 = дхъ 2 Irmologion SimplexTitled", "дух 0 8 after мой", "дух 9 1 before святый"});
  db.write("titbctx.txt", {"сын 30 10 = снъ 2 Irmologion SimplexTitled"});
  TitleList list;
  slova_init(db.database(), list);
  ASSERT_EQ(list.near.words.size(), 1u);
  const auto& w = list.near.words.at("дух"_cp);
  EXPECT_EQ(w.form, (TitleEntry{"дух"_cp, "дхъ"_cp, 2, "Irmologion SimplexTitled"}));
  struct Case {
    const char* label;
    const char *previous, *next;
    double low, high;  // the log of the odds lies between
  } cases[] = {
      {"no neighbour with a record: the word's own odds", "$", ",", -0.01, 0.01},
      {"after мой: spelt out", "мой", ",", -2.3, -2.1},    // share (0 + 2 * 0.5) / 10, odds 1 to 9
      {"before святый: titled", "$", "святый", 1.5, 1.7},  // share (9 + 1) / 12, odds 5 to 1
      {"both sides add up", "мой", "святый", -0.7, -0.5},  // odds 5 to 9
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const double odds = TitleNear::log_odds(w, cp1251::from_utf8(c.previous), cp1251::from_utf8(c.next));
    EXPECT_GT(odds, c.low);
    EXPECT_LT(odds, c.high);
  }
  slova_init(db.database(), list, TitleUsage::Bible);
  ASSERT_EQ(list.near.words.size(), 1u);
  EXPECT_EQ(list.near.words.count("сын"_cp), 1u);
  // A database without records has none.
  std::filesystem::remove(db.path() + "titctx.txt");
  slova_init(db.database(), list);
  EXPECT_TRUE(list.near.words.empty());
}

// A word titled in two forms: its `+` record holds the second form, and the
// neighbour lines after it count that form against the other titled ones,
// apart from the titled-or-spelt-out record of the same word. A form keeps
// the superscript letter named after its face.
TEST(TitleNear, SecondFormRecordsStandApartAndKeepTheirSuperscript) {
  TempDir db;
  db.write("sbasen.txt", {});
  for (const char* f : {"titbasen.txt", "titbase2.txt"}) db.write(f, {});
  db.write("titctx.txt",
           {"христе 20 4 = хрте 2 Irmologion SimplexTitled\tс", "христе 1 3 after мой",
            "христе 6 14 + хртэ 2 Irmologion SimplexTitled\tс", "христе 6 0 after во", "христе 0 9 before боже"});
  TitleList list;
  slova_init(db.database(), list);
  ASSERT_EQ(list.near.words.size(), 1u);
  ASSERT_EQ(list.near.forms.size(), 1u);
  const auto& w = list.near.words.at("христе"_cp);
  const auto& f = list.near.forms.at("христе"_cp);
  EXPECT_EQ(w.form.replacement, "хрте"_cp);
  EXPECT_EQ(f.form.replacement, "хртэ"_cp);
  for (const auto* e : {&w.form, &f.form}) {
    EXPECT_EQ(e->face, "Irmologion SimplexTitled");
    EXPECT_EQ(e->superscript, U'\u2DED');  // ⷭ
  }
  EXPECT_EQ(w.after.size(), 1u);
  EXPECT_EQ(w.after.count("мой"_cp), 1u);
  EXPECT_TRUE(w.before.empty());
  EXPECT_EQ(f.all.titled, 6);
  EXPECT_EQ(f.all.spelt, 14);
  EXPECT_EQ(f.after.count("во"_cp), 1u);
  EXPECT_EQ(f.after.count("мой"_cp), 0u);
  EXPECT_GT(TitleNear::log_odds(f, "во"_cp, "$"), 1.0);
  EXPECT_LT(TitleNear::log_odds(f, "$", "боже"_cp), -1.0);
}

TEST(TitleNear, BadRecordsNameFileAndLine) {
  struct Case {
    const char* label;
    std::vector<std::string> lines;
    std::string message;
    int line;
  } cases[] = {
      {"too few fields", {"дух 10 ="}, "expected WORD TITLED SPELT = FORM POS FACE, or after or before a neighbour", 1},
      {"a form without its face", {"дух 10 10 = дхъ 2"}, "expected WORD TITLED SPELT = FORM POS FACE", 1},
      {"an unknown kind",
       {"дух 10 10 = дхъ 2 F", "дух 1 1 beside мой"},
       "expected =, +, after or before, not 'beside'",
       2},
      {"a neighbour of another word",
       {"дух 10 10 = дхъ 2 F", "сын 1 1 after мой"},
       "a neighbour line after no line of its word, or without one neighbour",
       2},
      {"a second form without its face", {"дух 3 10 + дхь 2"}, "expected WORD SECOND OTHER + FORM POS FACE", 1},
      {"two letters after the face's tab",
       {"христе 20 4 = хрте 2 F\txy"},
       "'xy' after the tab names no superscript letter (one page letter that has a small form)",
       1},
      {"a second form's superscript that has no small form",
       {"христе 20 4 = хрте 2 F\tс", "христе 6 14 + хртэ 2 F\t1"},
       "'1' after the tab names no superscript letter (one page letter that has a small form)",
       2},
      {"a count below 0", {"дух -1 10 = дхъ 2 F"}, "'-1' is not a count", 1},
      {"a count that is no number", {"дух 10 x = дхъ 2 F"}, "'x' is not a valid integer value", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir db;
    db.write("sbasen.txt", {});
    db.write("titbasen.txt", {});
    db.write("titbase2.txt", {});
    db.write("titctx.txt", c.lines);
    TitleList list;
    try {
      slova_init(db.database(), list);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(e.path(), db.path() + "titctx.txt");
      EXPECT_EQ(e.line(), c.line);
    }
  }
}
