#include "rubrikon/bases/base_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "core/support/fixtures.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"

using namespace rubrikon;
using namespace rubrikon::bases;
using rubrikon::test::TempDir;

namespace {

std::vector<std::string> as_strings(const std::vector<std::string_view>& v) { return {v.begin(), v.end()}; }

}  // namespace

TEST(BaseFileLines, SplitByTheLineConventions) {
  struct Case {
    const char* label;
    std::string data;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty file", "", {}},
      {"last line without line end", "a", {"a"}},
      {"CR LF after the last line adds no line", "a\r\n", {"a"}},
      {"two lines", "a\r\nb", {"a", "b"}},
      {"a lone LF ends a line (a Linux editor)", "a\nb\n", {"a", "b"}},
      {"a lone CR ends a line", "a\rb", {"a", "b"}},
      {"CR LF is one line end, the LF after it another", "a\r\n\nb", {"a", "", "b"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"mixed line ends", "a\nb\r\nc\rd", {"a", "b", "c", "d"}},
      {"empty lines are lines", "a\r\n\r\n\r\nb", {"a", "", "", "b"}},
      {"a single line end is one empty line", "\r\n", {""}},
      {"0x1A at the very end ends the file", std::string("a\r\nb\x1A"), {"a", "b"}},
      {"0x1A right after a line end", "a\r\n\x1A", {"a"}},
      {"0x1A followed by line ends and 0x1A only", "a\r\n\x1A\r\n\x1A\n", {"a"}},
      {"blanks are kept", " a  b \r\n", {" a  b "}},
  };
  for (const auto& c : cases) EXPECT_EQ(as_strings(split_lines(c.data)), c.lines) << c.label;
}

// Files that would read as something else than they mean are refused, with
// the file, the line where that can be told, and what to do.
TEST(BaseFileLines, DamagedFilesAreRefusedWithFileAndLine) {
  struct Case {
    const char* label;
    std::string data;
    std::string what;  // Error::what() after "PATH"
  } cases[] = {
      {"two files joined that each ended in 0x1A",
       "a 1\r\nb 2\r\n\x1A"
       "c 3\r\nd 4\r\n\x1A",
       ":3: an end-of-file byte (0x1A) inside the file would hide every line after it "
       "(remove the byte, or the lines after it if they are not wanted)"},
      {"0x1A inside a line", "a 1\nb\x1A 2\n",
       ":2: an end-of-file byte (0x1A) inside the file would hide every line after it "
       "(remove the byte, or the lines after it if they are not wanted)"},
      {"saved as UTF-8", "вода 2 Acute\r\nбог 2 Grave\r\n",
       ": not code page 1251 (it is UTF-8; convert it with: iconv -f UTF-8 -t CP1251 FILE > NEW, "
       "then put NEW in its place)"},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFвода 2 Acute\n",
       ": not code page 1251 (it is UTF-8; convert it with: iconv -f UTF-8 -t CP1251 FILE > NEW, "
       "then put NEW in its place)"},
  };
  for (const auto& c : cases) {
    TempDir db;
    db.write_raw("udbasen.txt", c.data);
    const Error e = test::error_from([&] { read_lines(db.file("udbasen.txt")); }, c.label);
    EXPECT_EQ(e.what(), db.file("udbasen.txt") + c.what) << c.label;
    // An append refuses them as well, and leaves the file as it was.
    const Error a = test::error_from([&] { append_lines(db.file("udbasen.txt"), {"x 1"}); }, c.label);
    EXPECT_EQ(a.message(), e.message()) << c.label;
    EXPECT_EQ(db.read_raw("udbasen.txt"), c.data) << c.label;
  }
  // Code page 1251 with every letter (as a UTF-8 decoder would try it) is
  // read, not refused.
  std::string all;
  for (int b = 0xC0; b <= 0xFF; ++b) all += static_cast<char>(b);
  EXPECT_EQ(as_strings(split_lines(all + " 1\r\n\xE0\xE1 2", "/db/x.txt")),
            (std::vector<std::string>{all + " 1", "\xE0\xE1 2"}));
}

TEST(BaseFileLines, FieldIsTheTextBeforeTheFirstSpace) {
  struct Case {
    std::string line, head, rest;
  } cases[] = {
      {"word 2 Acute", "word", "2 Acute"}, {"word", "", "word"},  // no space: empty first field, nothing dropped
      {" word 2", "", "word 2"},           {"word ", "word", ""}, {"word  2", "word", " 2"}, {"", "", ""},
  };
  for (const auto& c : cases) {
    const auto f = split_field(c.line);
    EXPECT_EQ(f.head, c.head) << "'" << c.line << "'";
    EXPECT_EQ(f.rest, c.rest) << "'" << c.line << "'";
  }
}

TEST(BaseFileNumbers, DecimalIntegersOnly) {
  struct Good {
    std::string text;
    std::int32_t value;
  } good[] = {{"0", 0},
              {"7", 7},
              {"-3", -3},
              {"+4", 4},
              {"  12", 12},
              {"007", 7},
              {"2147483647", 2147483647},
              {"-2147483648", -2147483647 - 1}};
  for (const auto& g : good) EXPECT_EQ(to_int(g.text, "/db/x.txt", 1), g.value) << g.text;

  const std::string bad[] = {"",        " ",   "-",          "+",           "1 ",
                             "2 Acute", "1a",  "x",          "0x1A",        "$1A",
                             "1.0",     "- 1", "2147483648", "-2147483649", "99999999999999999999"};
  for (const auto& b : bad) {
    const Error e = test::error_from([&] { to_int(b, "/db/udbasen.txt", 17); }, "'" + b + "' accepted");
    EXPECT_EQ(e.message(), "'" + b + "' is not a valid integer value");
    EXPECT_EQ(e.path(), "/db/udbasen.txt");
    EXPECT_EQ(e.line(), 17);
  }
}

TEST(BaseFileWriter, RewriteEndsEveryLineWithCrLfAndEmptiesTheOldFile) {
  TempDir db;
  db.write_raw("prom.txt", "old content that is longer\r\n");
  rewrite_lines(db.file("prom.txt"), {"a 1", "", "b 7"});
  EXPECT_EQ(db.read_raw("prom.txt"), "a 1\r\n\r\nb 7\r\n");
  rewrite_lines(db.file("prom.txt"), {});
  EXPECT_EQ(db.read_raw("prom.txt"), "");
}

TEST(BaseFileWriter, AppendLosesAndMergesNothing) {
  struct Case {
    const char* label;
    std::string before, after;
  } cases[] = {
      {"ordinary", "a\r\n", "a\r\nx\r\ny\r\n"},
      {"empty file", "", "x\r\ny\r\n"},
      {"last line lacks its line end", "a", "a\r\nx\r\ny\r\n"},
      {"a lone LF is a line end", "a\n", "a\nx\r\ny\r\n"},
      {"a lone CR is one", "a\r", "a\rx\r\ny\r\n"},
      {"end-of-file byte is cut", std::string("a\r\n\x1A"), "a\r\nx\r\ny\r\n"},
      {"end-of-file byte and line ends after it", std::string("a\x1A\r\n\x1A"), "a\r\nx\r\ny\r\n"},
  };
  for (const auto& c : cases) {
    TempDir db;
    db.write_raw("udbasen.txt", c.before);
    append_lines(db.file("udbasen.txt"), {"x", "y"});
    EXPECT_EQ(db.read_raw("udbasen.txt"), c.after) << c.label;
    // What was there before is still read as before, and the new lines follow.
    auto expected = split_lines(c.before);
    std::vector<std::string> lines(expected.begin(), expected.end());
    lines.push_back("x");
    lines.push_back("y");
    EXPECT_EQ(as_strings(split_lines(db.read_raw("udbasen.txt"))), lines) << c.label;
  }
}

TEST(BaseFileWriter, AppendingNothingLeavesAHandEditedFileAlone) {
  TempDir db;
  db.write_raw("udbasen.txt", std::string("a\x1A"));
  append_lines(db.file("udbasen.txt"), {});
  EXPECT_EQ(db.read_raw("udbasen.txt"), std::string("a\x1A"));
}

TEST(BaseFileErrors, TheSystemsTextsWithTheFullPath) {
  TempDir db;
  struct Case {
    const char* label;
    std::function<void()> action;
    std::string message, path;
  } cases[] = {
      {"reading a missing base", [&] { read_lines(db.file("udbasen.txt")); }, "File not found", db.file("udbasen.txt")},
      {"appending to a missing base", [&] { append_lines(db.file("iatbasen.txt"), {"x 1"}); }, "File not found",
       db.file("iatbasen.txt")},
      {"rewriting in a missing folder", [&] { rewrite_lines(db.file("no/prom.txt"), {"x"}); }, "File not found",
       db.file("no/prom.txt")},
      {"a folder where the file should be",
       [&] {
         std::filesystem::create_directory(db.file("prom2.txt"));
         rewrite_lines(db.file("prom2.txt"), {"x"});
       },
       "File access denied", db.file("prom2.txt")},
      {"a full disk",
       [&] {
         LineWriter w("/dev/full", WriteMode::Rewrite);
         w.write_line("x 1");
         w.close();
       },
       "Disk full", "/dev/full"},
  };
  for (const auto& c : cases) {
    const Error e = test::error_from(c.action, c.label);
    EXPECT_EQ(e.message(), c.message) << c.label;
    EXPECT_EQ(e.path(), c.path) << c.label;
  }
}

TEST(BaseFileErrors, AReadOnlyFileIsAccessDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "running as root: permissions are not enforced";
  TempDir db;
  db.write_raw("udbasen.txt", "a 1 Acute\r\n");
  ::chmod(db.file("udbasen.txt").c_str(), 0444);
  EXPECT_EQ(test::error_from([&] { append_lines(db.file("udbasen.txt"), {"b 1 Acute"}); }).message(),
            "File access denied");
  EXPECT_EQ(db.read_raw("udbasen.txt"), "a 1 Acute\r\n");
}

TEST(BaseFileWriter, WhatWasWrittenBeforeAFailureStays) {
  TempDir db;
  {
    LineWriter w(db.file("prom.txt"), WriteMode::Rewrite);
    w.write_line("first 1");
    w.write_line("second 9");
    // leaves without close(), as a stage does when a look-up fails
  }
  EXPECT_EQ(db.read_raw("prom.txt"), "first 1\r\nsecond 9\r\n");
}
