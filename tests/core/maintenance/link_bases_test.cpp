/*
 * Checks linking, which appends to a database's bases the lines that another directory's bases of
 * the same names have and they lack. link_base does this for one file and returns the number of
 * lines added; link_bases goes through the bases in a fixed order, links those the source has, and
 * produces the report and the status messages. The plain variant compares lines exactly and the
 * cached one ignores case, so most tests run both. Tables of cases fix the expected results, and
 * the differential tests compare files and counts with the line-by-line algorithms in
 * quadratic_reference.h.
 */
#include "rubrikon/maintenance/link_bases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/maintenance/maintenance_test_util.h"
#include "core/maintenance/quadratic_reference.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"

namespace rubrikon::maintenance {
namespace {

using cp1251::operator""_cp;
using test::kVariants;
using test::set_variant;
using test::TempDir;

// A line just added counts as present for the rest of the source. With b 2, b 2, B 2 the plain
// variant adds the first and the third, since B 2 differs in case, and the cached variant adds the
// first alone. Either way the line is written as the source spells it, and duplicates the base
// already had are left to sorting.
TEST(LinkBase, AddsTheLinesTheBaseLacksAtItsEnd) {
  struct Row {
    const char* name;
    std::string base, source;
    std::string plain;
    std::size_t plain_added;
    std::string cached;
    std::size_t cached_added;
  };
  const Row rows[] = {
      {"all present", "бог 1 Acute\r\nIC 2 grave\r\n"_cp, "IC 2 grave\r\nбог 1 Acute\r\n"_cp,
       "бог 1 Acute\r\nIC 2 grave\r\n"_cp, 0, "бог 1 Acute\r\nIC 2 grave\r\n"_cp, 0},
      {"differs in case only", "Бог 1 Acute\r\n"_cp, "бог 1 acute\r\n"_cp, "Бог 1 Acute\r\nбог 1 acute\r\n"_cp, 1,
       "Бог 1 Acute\r\n"_cp, 0},
      {"twice in the source", "a 1\r\n", "b 2\r\nb 2\r\nB 2\r\n", "a 1\r\nb 2\r\nB 2\r\n", 2, "a 1\r\nb 2\r\n", 1},
      {"a face name keeps its capitals", "x 1 Irmologion SimplexTitled\r\n",
       "X 1 IRMOLOGION SIMPLEXTITLED\r\ny 2 Grave\r\n",
       "x 1 Irmologion SimplexTitled\r\nX 1 IRMOLOGION SIMPLEXTITLED\r\ny 2 Grave\r\n", 2,
       "x 1 Irmologion SimplexTitled\r\ny 2 Grave\r\n", 1},
      {"other fields, in source order", "a 1 Acute\r\n", "c 1\r\na 2 Acute\r\na 1 Grave\r\n",
       "a 1 Acute\r\nc 1\r\na 2 Acute\r\na 1 Grave\r\n", 3, "a 1 Acute\r\nc 1\r\na 2 Acute\r\na 1 Grave\r\n", 3},
      {"base without final line end", "a 1", "b 2", "a 1\r\nb 2\r\n", 1, "a 1\r\nb 2\r\n", 1},
      {"base with end-of-file byte", "a\r\n\x1A\r\n", "a\r\nb\r\n", "a\r\nb\r\n", 1, "a\r\nb\r\n", 1},
      {"empty source", "A\r\n", "", "A\r\n", 0, "A\r\n", 0},
      {"empty base", "", "X\r\n", "X\r\n", 1, "X\r\n", 1},
      {"duplicates already in the base stay", "a\r\na\r\nA\r\n", "a\r\n", "a\r\na\r\nA\r\n", 0, "a\r\na\r\nA\r\n", 0},
      {"empty line in the source", "a\r\n", "\r\na\r\n\r\n", "a\r\n\r\n", 1, "a\r\n\r\n", 1},
  };
  for (const Row& r : rows)
    for (const auto& v : kVariants) {
      SCOPED_TRACE(std::string(r.name) + ", " + v.name);
      TempDir here, there;
      here.write_raw("udbasen.txt", r.base);
      there.write_raw("udbasen.txt", r.source);
      const bool plain = v.variant == Variant::Plain;
      // The source directory comes first and the database that is changed second; swapping them
      // would alter the wrong base.
      EXPECT_EQ(link_base(there.path(), here.database(), "udbasen.txt", v.variant),
                plain ? r.plain_added : r.cached_added);
      EXPECT_EQ(here.read_raw("udbasen.txt"), plain ? r.plain : r.cached);
      // The source is only read, even where its lines repeat.
      EXPECT_EQ(there.read_raw("udbasen.txt"), r.source);
      EXPECT_EQ(here.names(), std::set<std::string>{"udbasen.txt"});
    }
}

TEST(LinkBases, ReportsEachBaseLinkedInTheFixedOrder) {
  struct Row {
    const char* name;
    // The files are listed out of link order on purpose in the last row, so the report's order
    // cannot come from the source.
    std::vector<std::pair<std::string, std::string>> sources;  // file, content
    std::string report;
  };
  const Row rows[] = {
      {"no base to link", {{"korbasen.txt", "ТЕ\r\n"_cp}, {"other.txt", "a\r\n"}}, "LINK STATISTICS: \rNothing linked"},
      {"only the accent base, all present",
       {{"udbasen.txt", "u 1 Acute\r\n"}},
       "LINK STATISTICS: \rudbasen.txt  linked 0 records\r"},
      {"several, listed in link order",
       {{"wbasen.txt", "w 1\r\nw2 1\r\n"},
        {"udbasen.txt", "new 2 Acute\r\n"},
        {"iatbasen.txt", "i 1\r\nj 2\r\nk 3\r\n"},
        {"sufbasen.txt", "ОСТ\r\n"_cp}},
       "LINK STATISTICS: \riatbasen.txt  linked 3 records\rudbasen.txt  linked 1 records\r"
       "wbasen.txt  linked 1 records\r"},
  };
  for (const Row& r : rows)
    for (const auto& v : kVariants) {
      SCOPED_TRACE(std::string(r.name) + ", " + v.name);
      TempDir here, there;
      // The names in kLinkOrder already end in .txt, unlike those in kSortOrder. Every base starts
      // with the same two lines, so the counts follow from the source: w 1 is present and w2 1 is
      // not, which makes 1 for wbasen.txt.
      for (const auto name : kLinkOrder) here.write_raw(std::string(name), "u 1 Acute\r\nw 1\r\n");
      here.write_raw("korbasen.txt", "ТЕ\r\n"_cp);
      here.write_raw("sufbasen.txt", "ИЕ\r\n"_cp);
      for (const auto& [file, content] : r.sources) there.write_raw(file, content);
      Settings settings;
      set_variant(settings, v.variant);
      std::vector<StatusText> shown;
      EXPECT_EQ(link_bases(there.path(), here.database(), settings, [&](const StatusText& s) { shown.push_back(s); }),
                r.report);
      // One status when the command begins and one when it ends, however many bases are linked,
      // even none.
      EXPECT_EQ(shown, (std::vector<StatusText>{kLinkingStatus, kReadyStatus}));
      // The root and suffix bases are not part of linking, so a source that has them changes
      // nothing here.
      EXPECT_EQ(here.read_raw("korbasen.txt"), "ТЕ\r\n"_cp);
      EXPECT_EQ(here.read_raw("sufbasen.txt"), "ИЕ\r\n"_cp);
      EXPECT_EQ(here.read_raw("fbasen.txt"), "u 1 Acute\r\nw 1\r\n");  // not in the source: untouched
    }
}

// A database made before the Bible's title bases were shipped gets them from
// the one linked (made first, then filled); one that has them gets the lines
// it lacks; a source without them leaves the database without them.
TEST(LinkBases, TheBiblesTitleBasesComeWhereTheSourceHasThem) {
  for (const auto& v : kVariants) {
    SCOPED_TRACE(v.name);
    TempDir here, there;
    here.write_raw("udbasen.txt", "u 1 Acute\r\n");
    // Only the second title base exists here, so one run covers both cases: titbible.txt is
    // created and receives 2 lines, while titbible2.txt has a b already and receives 1.
    here.write_raw("titbible2.txt", "a b 1 F\r\n");
    there.write_raw("udbasen.txt", "u 1 Acute\r\n");
    there.write_raw("titbible.txt", "x y 1 F\r\nz w 1 F\r\n");
    there.write_raw("titbible2.txt", "a b 1 F\r\nc d 1 F\r\n");
    Settings settings;
    set_variant(settings, v.variant);
    EXPECT_EQ(link_bases(there.path(), here.database(), settings),
              "LINK STATISTICS: \rudbasen.txt  linked 0 records\rtitbible.txt  linked 2 records\r"
              "titbible2.txt  linked 1 records\r");
    EXPECT_EQ(here.read_raw("titbible.txt"), "x y 1 F\r\nz w 1 F\r\n");
    EXPECT_EQ(here.read_raw("titbible2.txt"), "a b 1 F\r\nc d 1 F\r\n");

    TempDir old_source, old_here;
    old_here.write_raw("udbasen.txt", "u 1 Acute\r\n");
    old_source.write_raw("udbasen.txt", "u 1 Acute\r\n");
    link_bases(old_source.path(), old_here.database(), settings);
    // No empty title base may appear when neither side has one.
    EXPECT_EQ(old_here.names(), std::set<std::string>{"udbasen.txt"});
  }
}

TEST(LinkBases, ADirectoryNamedLikeABaseIsPassedOver) {
  TempDir here, there;
  here.write_raw("udbasen.txt", "a\r\n");
  // The name exists in the source but is no regular file, so a bare test for existence would try
  // to read it and fail.
  std::filesystem::create_directory(there.file("udbasen.txt"));
  Settings settings;
  EXPECT_EQ(link_bases(there.path(), here.database(), settings), "LINK STATISTICS: \rNothing linked");
}

// Unlike the title bases, a missing accent base is an error and is not created. Bases are linked
// one after another with no rollback, so what was linked before the failure stays.
TEST(LinkBases, AMissingBaseEndsTheCommandThere) {
  for (const auto& v : kVariants) {
    SCOPED_TRACE(v.name);
    TempDir here, there;
    here.write_raw("iatbasen.txt", "a 1\r\n");
    here.write_raw("wbasen.txt", "w 1\r\n");
    there.write_raw("iatbasen.txt", "b 2\r\n");
    there.write_raw("udbasen.txt", "c 3 Acute\r\n");  // here has no udbasen.txt
    there.write_raw("wbasen.txt", "x 1\r\n");
    Settings settings;
    set_variant(settings, v.variant);
    std::vector<StatusText> shown;
    const Error e = test::error_from(
        [&] { link_bases(there.path(), here.database(), settings, [&](const StatusText& s) { shown.push_back(s); }); });
    EXPECT_EQ(e.message(), "File not found");
    EXPECT_EQ(e.path(), here.file("udbasen.txt"));
    EXPECT_EQ(here.read_raw("iatbasen.txt"), "a 1\r\nb 2\r\n");  // linked before the failure
    EXPECT_EQ(here.read_raw("wbasen.txt"), "w 1\r\n");           // after it: untouched
    EXPECT_FALSE(here.exists("udbasen.txt"));
    // The ready status is shown although the command threw, so the caller's display does not stay
    // at linking.
    EXPECT_EQ(shown, (std::vector<StatusText>{kLinkingStatus, kReadyStatus}));
  }
}

// The plain variant opens the base only when it has a source line to look for, so an empty source
// gives 0 even with the base missing. The cached variant loads the base before it reads the source
// and therefore fails.
TEST(LinkBase, AnEmptySourceNeverLooksAtTheBaseWithoutTheCache) {
  TempDir here, there;
  there.write_raw("udbasen.txt", "");
  EXPECT_EQ(link_base(there.path(), here.database(), "udbasen.txt", Variant::Plain), 0u);
  EXPECT_THROW(link_base(there.path(), here.database(), "udbasen.txt", Variant::Cached), Error);
  EXPECT_FALSE(here.exists("udbasen.txt"));
}

// The result keeps its final slash, as a file name is appended to it directly. The chosen file's
// own name does not matter, and a bare name means the current directory.
TEST(LinkBases, LinkDirIsTheChosenFilesDirectory) {
  const std::pair<const char*, const char*> rows[] = {
      {"/data/other/udbasen.txt", "/data/other/"},
      {"/data/other/anything", "/data/other/"},
      {"/x", "/"},
      {"rel/dir/f.txt", "rel/dir/"},
      {"f.txt", "./"},
  };
  for (const auto& [file, dir] : rows) EXPECT_EQ(link_dir_of(file), dir) << file;
}

// Random bases linked by the fast routines and by the literal quadratic
// algorithms: same files, same counts.
TEST(LinkBasesDifferential, MatchesTheQuadraticAlgorithms) {
  // The fixed seed repeats the same bases on each run, so the round number in a failure is enough
  // to find the case again.
  std::mt19937 rng(424242);
  for (int round = 0; round < 150; ++round) {
    auto size = [&] { return std::uniform_int_distribution<std::size_t>(0, 80)(rng); };
    const std::string base = test::generated_base(rng, size());
    const std::string source = test::generated_base(rng, size());
    for (const auto& v : kVariants) {
      SCOPED_TRACE("round " + std::to_string(round) + ", " + v.name);
      // Linking changes the base, so each algorithm gets its own copy; the source can be shared.
      TempDir fast, slow, there;
      fast.write_raw("udbasen.txt", base);
      slow.write_raw("udbasen.txt", base);
      there.write_raw("udbasen.txt", source);
      const std::size_t got = link_base(there.path(), fast.database(), "udbasen.txt", v.variant);
      reference::LiteralCache cache;
      // The reference takes two complete file paths, where link_base takes two directories and a
      // name.
      const std::size_t want = v.variant == Variant::Plain
                                   ? reference::plain_link(there.file("udbasen.txt"), slow.file("udbasen.txt"))
                                   : reference::cached_link(cache, there.file("udbasen.txt"), slow.file("udbasen.txt"));
      ASSERT_EQ(got, want);
      ASSERT_EQ(fast.read_raw("udbasen.txt"), slow.read_raw("udbasen.txt"));
      // Compares the directory listings too, so a temporary file left behind by the fast routine
      // would show.
      ASSERT_EQ(fast.names(), slow.names());
    }
  }
}

// Hand-edited ends of a base meet every kind of first new line: the plain
// variant must leave what appending line by line leaves.
TEST(LinkBasesDifferential, HandEditedEndsAppendLikeEveryAppend) {
  const std::string ends[] = {"", "a", "a\r", "a\n", "a\r\n", "a\r\r", "a\r\n\x1A\r\n", "a\x1A"};
  // The reader ends a line at CR, LF or CR LF, so "\nb" is an empty line followed by b, and "\r"
  // with the CR LF added below makes two empty lines.
  const std::string firsts[] = {"b", "\nb", "", "a", "\r"};
  for (const auto& end : ends)
    for (const auto& first : firsts) {
      // PrintToString escapes the control characters, which would otherwise garble the trace.
      SCOPED_TRACE(::testing::PrintToString(end) + " + " + ::testing::PrintToString(first));
      TempDir fast, slow, there;
      fast.write_raw("b.txt", end);
      slow.write_raw("b.txt", end);
      // No base here contains c, so at least one line is appended in each pair, and usually a
      // second append follows the first.
      there.write_raw("b.txt", first + "\r\nc\r\n");
      const std::size_t got = link_base(there.path(), fast.database(), "b.txt", Variant::Plain);
      ASSERT_EQ(got, reference::plain_link(there.file("b.txt"), slow.file("b.txt")));
      ASSERT_EQ(fast.read_raw("b.txt"), slow.read_raw("b.txt"));
    }
}

}  // namespace
}  // namespace rubrikon::maintenance
