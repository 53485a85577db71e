/*
 * Checks sorting, which here means removing repeated lines: the first of equal lines stays in its
 * place and the order does not change. opt_base treats one base, given by its path without .txt,
 * and returns the number of lines deleted; sort_bases and sort_grabbed_bases run it over a fixed
 * list and build the report. Besides the results, the tests cover failures, after which a base
 * must be as it was and no working copy may remain. The last test compares random bases with the
 * quadratic reference.
 */
#include "rubrikon/maintenance/sort_bases.h"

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

TEST(SortBase, KeepsTheFirstOfEqualLinesInPlace) {
  struct Row {
    const char* name;
    std::string base;
    std::string plain;   // the base afterwards, plain variant
    std::string cached;  // the base afterwards, cached variant: the same lines, as written
    std::size_t deleted;
  };
  // For A1, a1, B2, A1 the second and fourth lines equal the first when case is ignored, so 2 are
  // deleted. Whatever line ends the base had, the result ends each line with CR LF, and an empty
  // base becomes one empty line without counting as a deletion.
  const Row rows[] = {
      {"case differing", "A1\r\na1\r\nB2\r\nA1\r\n", "A1\r\nB2\r\n", "A1\r\nB2\r\n", 2},
      {"other position or type stays", "бог 1 Acute\r\nбог 2 Acute\r\nбог 1 Grave\r\n"_cp,
       "бог 1 Acute\r\nбог 2 Acute\r\nбог 1 Grave\r\n"_cp, "бог 1 Acute\r\nбог 2 Acute\r\nбог 1 Grave\r\n"_cp, 0},
      {"one line", "Бог 1 Acute\r\n"_cp, "Бог 1 Acute\r\n"_cp, "Бог 1 Acute\r\n"_cp, 0},
      {"empty base becomes one empty line", "", "\r\n", "\r\n", 0},
      {"empty lines are lines too", "\r\nx\r\n\r\n", "\r\nx\r\n", "\r\nx\r\n", 1},
      {"last line without line end", "a\r\nb\r\nA", "a\r\nb\r\n", "a\r\nb\r\n", 1},
      {"lone CR ends a line", "a\rA\r\nb\r", "a\r\nb\r\n", "a\r\nb\r\n", 1},
      {"lone LF ends a line", "a\nb\r\nA\nB\r\nab\r\n", "a\r\nb\r\nab\r\n", "a\r\nb\r\nab\r\n", 2},
      {"final end-of-file byte", "a\r\nb\r\n\x1A\r\n", "a\r\nb\r\n", "a\r\nb\r\n", 0},
      {"Cyrillic case pairs", "ЁЖ\r\nёж\r\nЯ\r\nя\r\n"_cp, "ЁЖ\r\nЯ\r\n"_cp, "ЁЖ\r\nЯ\r\n"_cp, 2},
      {"face names keep their capitals", "бц 2 Irmologion SimplexTitled\r\nБЦ 2 IRMOLOGION SIMPLEXTITLED\r\n"_cp,
       "бц 2 Irmologion SimplexTitled\r\n"_cp, "бц 2 Irmologion SimplexTitled\r\n"_cp, 1},
      {"trailing space makes another line", "a 1\r\na 1 \r\n", "a 1\r\na 1 \r\n", "a 1\r\na 1 \r\n", 0},
  };
  for (const Row& r : rows)
    for (const auto& v : kVariants) {
      SCOPED_TRACE(std::string(r.name) + ", " + v.name);
      TempDir d;
      d.write_raw("udbasen.txt", r.base);
      // The path goes without .txt because the plain variant builds its .bak and .new names from
      // the same stem.
      EXPECT_EQ(opt_base(d.path() + "udbasen", CompareCase::IgnoreCase, v.variant), r.deleted);
      EXPECT_EQ(d.read_raw("udbasen.txt"), v.variant == Variant::Plain ? r.plain : r.cached);
      EXPECT_EQ(d.names(), std::set<std::string>{"udbasen.txt"});  // no .bak, .new or temporary left
    }
}

TEST(SortBase, ExactComparisonKeepsCaseVariants) {
  TempDir d;
  d.write_raw("b.txt", "A1\r\na1\r\nA1\r\n");
  // In an exact comparison a1 differs from A1, so only the third line goes.
  EXPECT_EQ(opt_base(d.path() + "b", CompareCase::Exact, Variant::Plain), 1u);
  EXPECT_EQ(d.read_raw("b.txt"), "A1\r\na1\r\n");
}

// A base may be a link to a file shared between databases. Renaming a new file over the link would
// replace the link and leave the shared file unsorted, so both are checked.
TEST(SortBase, ReplacesTheBaseThroughASymbolicLink) {
  TempDir d;
  d.write_raw("shared.txt", "a\r\nA\r\n");
  std::filesystem::create_symlink(d.file("shared.txt"), d.file("udbasen.txt"));
  for (const auto& v : kVariants) {
    SCOPED_TRACE(v.name);
    // The first variant has already sorted the file, so the second needs the duplicates back.
    d.write_raw("shared.txt", "a\r\nA\r\n");
    EXPECT_EQ(opt_base(d.path() + "udbasen", CompareCase::IgnoreCase, v.variant), 1u);
    EXPECT_TRUE(std::filesystem::is_symlink(d.file("udbasen.txt")));
    EXPECT_EQ(d.read_raw("shared.txt"), "a\r\n");
  }
}

TEST(SortBases, ReportsEveryBaseInItsOrderWithFullPaths) {
  for (const auto& v : kVariants) {
    SCOPED_TRACE(v.name);
    TempDir d;
    int dups = 0;
    for (const auto name : kSortOrder) {
      // A different number of duplicates per base shows which count belongs where.
      std::string base = "head\r\n";
      // Base number `dups`, counted from 0, gets dups + 1 pairs, of which only the first line
      // stays. That deletes 2 * dups + 1 lines: 1 for the first base, 5 for the third and 15 for
      // the eighth.
      for (int i = 0; i <= dups; ++i) base += "Dup 1\r\ndup 1\r\n";
      d.write_raw(std::string(name) + ".txt", base);
      ++dups;
    }
    d.write_raw("korbasen.txt", "ТЕ\r\nте\r\n"_cp);
    d.write_raw("sufbasen.txt", "ОСТ\r\nОСТ\r\n"_cp);
    Settings settings;
    set_variant(settings, v.variant);
    std::vector<StatusText> shown;
    const std::string report = sort_bases(d.database(), settings, [&](const StatusText& s) { shown.push_back(s); });
    std::string want = "UPDATING BASES COPMLETE:\r";
    // The order is written out rather than taken from kSortOrder, so a change to that list fails
    // here. Unlike the link report, this one names each base with its full path.
    want += d.path() + "udbasen.txt 1 records deleted\r";
    want += d.path() + "iatbasen.txt 3 records deleted\r";
    want += d.path() + "sbasen.txt 5 records deleted\r";
    want += d.path() + "titbasen.txt 7 records deleted\r";
    want += d.path() + "titbase2.txt 9 records deleted\r";
    want += d.path() + "wbasen.txt 11 records deleted\r";
    want += d.path() + "vbasen.txt 13 records deleted\r";
    want += d.path() + "fbasen.txt 15 records deleted\r";
    EXPECT_EQ(report, want);
    EXPECT_EQ(shown, (std::vector<StatusText>{kSortingStatus, kReadyStatus}));
    EXPECT_EQ(d.read_raw("fbasen.txt"), "head\r\nDup 1\r\n");  // as written, by both variants
    // The root and suffix bases are not sorted.
    EXPECT_EQ(d.read_raw("korbasen.txt"), "ТЕ\r\nте\r\n"_cp);
    EXPECT_EQ(d.read_raw("sufbasen.txt"), "ОСТ\r\nОСТ\r\n"_cp);
    // Eight sorted bases and the two unsorted ones: nothing else may be left in the directory.
    EXPECT_EQ(d.names().size(), 10u);
  }
}

TEST(SortBases, AfterTheGrabberOnlyTheAccentAndIatBases) {
  TempDir d;
  // Every base gets a duplicate, so one that is sorted without being asked for would change.
  for (const auto name : kSortOrder) d.write_raw(std::string(name) + ".txt", "x\r\nX\r\n");
  Settings settings;
  const std::string report = sort_grabbed_bases(d.database(), settings);
  EXPECT_EQ(report, "UPDATING BASES COPMLETE:\r" + d.path() + "udbasen.txt 1 records deleted\r" + d.path() +
                        "iatbasen.txt 1 records deleted\r");
  EXPECT_EQ(d.read_raw("udbasen.txt"), "x\r\n");
  // Stands for the bases outside the short list: its duplicate is still there.
  EXPECT_EQ(d.read_raw("sbasen.txt"), "x\r\nX\r\n");
}

TEST(SortBases, AMissingBaseEndsTheCommandThere) {
  struct Row {
    const char* name;
    Variant variant;
    std::string message;  // with "PATH" for the missing base's path
  };
  // The two variants fail with different messages, and only the plain one has the path in its
  // text; the error's path() is the same for both.
  const Row rows[] = {{"plain", Variant::Plain, "Cannot open file PATH"},
                      {"cached", Variant::Cached, "File not found"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir d;
    // sbasen is third in the order, so there are bases to check on both sides of the failure.
    for (const auto name : kSortOrder)
      if (name != "sbasen") d.write_raw(std::string(name) + ".txt", "x\r\nX\r\n");
    Settings settings;
    set_variant(settings, r.variant);
    std::vector<StatusText> shown;
    const std::string missing = d.file("sbasen.txt");
    const Error e =
        test::error_from([&] { sort_bases(d.database(), settings, [&](const StatusText& s) { shown.push_back(s); }); });
    EXPECT_EQ(e.message(), test::with_path(r.message, missing));
    EXPECT_EQ(e.path(), missing);
    // Earlier bases are sorted, later ones untouched; the command is over.
    EXPECT_EQ(d.read_raw("iatbasen.txt"), "x\r\n");
    EXPECT_EQ(d.read_raw("titbasen.txt"), "x\r\nX\r\n");
    // The failed attempt must not leave an empty base in place of the missing one.
    EXPECT_FALSE(d.exists("sbasen.txt"));
    // The ready status is shown even when the command ends with an error.
    EXPECT_EQ(shown, (std::vector<StatusText>{kSortingStatus, kReadyStatus}));
  }
}

TEST(SortBases, AFailedPlainSortLeavesTheBaseWholeAndRemovesItsCopy) {
  TempDir d;
  const std::string base = "b 1\r\nB 1\r\nc 2\r\n";
  d.write_raw("udbasen.txt", base);
  // A directory of that name stops the write even for root, whom file permissions would not stop.
  std::filesystem::create_directory(d.file("udbasen.new"));  // .new cannot be written
  const Error e = test::error_from([&] { opt_base(d.path() + "udbasen", CompareCase::IgnoreCase, Variant::Plain); });
  EXPECT_EQ(e.message(), "File access denied");
  EXPECT_EQ(e.path(), d.file("udbasen.new"));
  // The base has a duplicate, b 1 and B 1, so a sort that had reached it would have made it
  // shorter.
  EXPECT_EQ(d.read_raw("udbasen.txt"), base);
  EXPECT_FALSE(d.exists("udbasen.bak")) << "a copy left behind holds disk space";
}

// A base that cannot be read whole is never sorted into a shorter one: the
// sort fails, naming the base and the line, and writes nothing.
TEST(SortBases, ABaseThatCannotBeReadWholeIsLeftAsItIs) {
  const struct {
    const char* name;
    // A literal that goes on with a letter from a to f after \x1A is split there, because the
    // compiler would read that letter as part of the hex number. The UTF-8 row leaves out the _cp
    // suffix, so its bytes stay as the source file has them.
    std::string base;
    std::string what;  // after the path
  } rows[] = {
      {"two files joined, each ending in 0x1A",
       "a 1\r\nb 1\r\n\x1A"
       "a 1\r\nc 1\r\n\x1A",
       ".txt:3: an end-of-file byte (0x1A) inside the file would hide every line after it "
       "(remove the byte, or the lines after it if they are not wanted)"},
      {"saved as UTF-8", "вода 2 acute\r\nвода 2 acute\r\n",
       ".txt: not code page 1251 (it is UTF-8; convert it with: iconv -f UTF-8 -t CP1251 FILE > NEW, "
       "then put NEW in its place)"},
  };
  for (const auto& r : rows)
    for (const auto& v : kVariants) {
      SCOPED_TRACE(std::string(r.name) + ", " + v.name);
      TempDir d;
      d.write_raw("udbasen.txt", r.base);
      const Error e = test::error_from([&] { opt_base(d.path() + "udbasen", CompareCase::IgnoreCase, v.variant); });
      EXPECT_EQ(e.what(), d.path() + "udbasen" + r.what);
      EXPECT_EQ(d.read_raw("udbasen.txt"), r.base);
      // The base is refused before any .bak or .new remains beside it.
      EXPECT_EQ(d.names(), std::set<std::string>{"udbasen.txt"});
    }
}

// Bases with duplicates, mixed case, empty lines and odd line ends, sorted by
// the fast routines and by the literal quadratic algorithms: same files, same
// counts, nothing left beside the base.
TEST(SortBasesDifferential, MatchesTheQuadraticAlgorithms) {
  std::mt19937 rng(20240601);
  for (int round = 0; round < 150; ++round) {
    // Zero lines are included, so the empty base is drawn now and then.
    const std::size_t lines = std::uniform_int_distribution<std::size_t>(0, 120)(rng);
    const std::string base = test::generated_base(rng, lines);
    for (const auto& v : kVariants) {
      SCOPED_TRACE("round " + std::to_string(round) + ", " + v.name);
      TempDir fast, slow;
      fast.write_raw("udbasen.txt", base);
      slow.write_raw("udbasen.txt", base);
      const std::size_t got = opt_base(fast.path() + "udbasen", CompareCase::IgnoreCase, v.variant);
      // Both variants keep the lines the plain algorithm keeps, as written.
      const std::size_t want = reference::plain_sort(slow.path() + "udbasen");
      ASSERT_EQ(got, want);
      ASSERT_EQ(fast.read_raw("udbasen.txt"), slow.read_raw("udbasen.txt"));
      ASSERT_EQ(fast.names(), slow.names());
    }
    // Fresh directories, because the same base is sorted again with exact comparison, where lines
    // differing in case both stay.
    TempDir fast, slow;
    fast.write_raw("b.txt", base);
    slow.write_raw("b.txt", base);
    // The last argument turns on exact comparison in the reference, which otherwise ignores case.
    ASSERT_EQ(opt_base(fast.path() + "b", CompareCase::Exact, Variant::Plain),
              reference::plain_sort(slow.path() + "b", true));
    ASSERT_EQ(fast.read_raw("b.txt"), slow.read_raw("b.txt"));
  }
}

}  // namespace
}  // namespace rubrikon::maintenance
