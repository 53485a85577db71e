#include "rubrikon/bases/base_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "core/support/fixtures.h"

#include "rubrikon/bases/base_file.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"

using namespace rubrikon;
using namespace rubrikon::bases;

// Each kind of base with a sound line and the lines that can only go wrong;
// a sound line that were flagged would be skipped by every conversion.
TEST(WrongLines, EachBaseWithItsSoundAndWrongLines) {
  const struct {
    const char* label;
    std::string_view base;
    const char* line;  // UTF-8
    const char* why;   // UTF-8; empty: sound
  } rows[] = {
      {"accent: sound", kAccentBase, "вода 4 Acute", ""},
      {"accent: type in another case", kAccentBase, "вода 4 grave", ""},
      {"accent: none", kAccentBase, "блже 1 none", ""},
      {"accent: position 0 lists the word", kAccentBase, "вода 0 Acute", ""},
      {"accent: misspelt type", kAccentBase, "вода 4 Acuet",
       "accent type 'Acuet' names no face (Acute, Grave, Circumflex or none)"},
      {"accent: None", kAccentBase, "вода 4 None",
       "accent type 'None' names no face (Acute, Grave, Circumflex or none)"},
      {"accent: no type", kAccentBase, "вода 4 ", "no accent type (Acute, Grave, Circumflex or none)"},
      {"accent: a bad number is the look-up's error", kAccentBase, "вода x Acuet", ""},
      {"iat: sound", kIatBase, "вера 2", ""},
      {"iat: a chain ending on an iat", kIatBase, "вэра 2", ""},
      {"iat: consonant", kIatBase, "вода 1", "position 1 names 'в', not е"},
      {"iat: past the word is harmless", kIatBase, "вода 9", ""},
      {"fita: sound", kFitaBase, "фом 1", ""},
      {"fita: another letter", kFitaBase, "фом 2", "position 2 names 'о', not ф"},
      {"igicsa: и", kIgicsaBase, "мир 2", ""},
      {"omega: Latin o", kOmegaBase, "oт 1", ""},
      {"omega: another letter", kOmegaBase, "от 2", "position 2 names 'т', not о"},
      {"zelo: с is not з", kZeloBase, "сло 1", "position 1 names 'с', not з"},
      {"title: sound", kTitleBase, "господи гди 2 Irmologion SimplexTitled", ""},
      {"title: empty replacement", kTitleBase2, "господи  1 Irmologion",
       "empty replacement: the word would be replaced by nothing"},
      {"title: face outside", kTitleBase, "господь гдь 0 X",
       "face position 0 is outside the replacement 'гдь' (1 to 3)"},
      {"title: a superscript letter after a tab", kTitleBase2, "господь гдь 2 Irmologion SimplexTitled\tс", ""},
      {"title: a superscript iat", kTitleBase, "свет свт 2 Irmologion SimplexTitled\tэ", ""},
      {"title: a letter without a small form", kTitleBase, "господь гдь 2 Irmologion SimplexTitled\tй",
       "'й' after the tab names no superscript letter (one page letter that has a small form)"},
      {"title: two letters after the tab", kTitleBase, "господь гдь 2 Irmologion SimplexTitled\tсс",
       "'сс' after the tab names no superscript letter (one page letter that has a small form)"},
      {"title: nothing after the tab", kTitleBase, "господь гдь 2 Irmologion SimplexTitled\t",
       "'' after the tab names no superscript letter (one page letter that has a small form)"},
      {"Bible's title: sound", kBibleTitleBase, "зачало зач 3 Irmologion SimplexTitled", ""},
      {"Bible's title: face outside", kBibleTitleBase, "зачало зач 4 X",
       "face position 4 is outside the replacement 'зач' (1 to 3)"},
      {"Bible's title: empty replacement", kBibleTitleBase2, "давид  1 Irmologion",
       "empty replacement: the word would be replaced by nothing"},
      {"other bases have no wrong lines", kRootBase, "вода 1", ""},
  };
  for (const auto& r : rows)
    EXPECT_EQ(cp1251::to_utf8(wrong_line(r.base, cp1251::from_utf8(r.line))), r.why) << r.label;
}

// What check_database finds in a small database, one fault at a time: each
// finding names the file and (for a line) the line; nothing else is found.
TEST(CheckDatabase, FindsEachFaultOfASmallDatabase) {
  const struct {
    const char* label;
    std::function<void(const test::TempDir&)> spoil;
    std::string file;
    int line;
    const char* says;  // part of the reason, UTF-8
  } rows[] = {
      {"a word alone",
       [](const test::TempDir& d) {
         d.write("udbasen.txt", {"вода 4 Acute", "хлеб"});
       },
       "udbasen.txt", 2, "a word alone"},
      {"tab-separated",
       [](const test::TempDir& d) {
         d.write("iatbasen.txt", {"вера 2", "хлеб\t3"});
       },
       "iatbasen.txt", 2, "separated by a tab"},
      {"a position beyond 32 bits", [](const test::TempDir& d) { d.write("udbasen.txt", {"хлеб 4294967299 Acute"}); },
       "udbasen.txt", 1, "not a valid integer"},
      {"a negative accent position", [](const test::TempDir& d) { d.write("udbasen.txt", {"хлеб -3 Acute"}); },
       "udbasen.txt", 1, "position -3 is below 0"},
      {"a negative iat position",
       [](const test::TempDir& d) {
         d.write("iatbasen.txt", {"вера 2", "хлеб -1"});
       },
       "iatbasen.txt", 2, "position -1 is below 0"},
      {"a negative letter position", [](const test::TempDir& d) { d.write("fbasen.txt", {"фом -2"}); }, "fbasen.txt", 1,
       "position -2 is below 0"},
      {"the root base a directory",
       [](const test::TempDir& d) {
         std::remove(d.file("korbasen.txt").c_str());
         std::filesystem::create_directory(d.file("korbasen.txt"));
       },
       "korbasen.txt", 0, "File access denied"},
      {"a FIFO in place of a base",
       [](const test::TempDir& d) {
         std::remove(d.file("sbasen.txt").c_str());
         ::mkfifo(d.file("sbasen.txt").c_str(), 0644);
       },
       "sbasen.txt", 0, "is not a regular file"},
      {"a bad context record",
       [](const test::TempDir& d) {
         d.write("ctxbasen.txt", {"мя мя` 2", "мя мя` 0"});
       },
       "ctxbasen.txt", 2, "the count must be positive"},
      {"a context base cut short",
       [](const test::TempDir& d) { d.write_raw("ctxbasen.txt", "\xEC\xFF \xEC\xFF` 2\r\n\xEC\xFF \xEC\xFF` 1"); },
       "ctxbasen.txt", 2, "cut short"},
  };
  for (const auto& r : rows) {
    test::TempDir d;
    for (const auto name : {kAccentBase, kIatBase, kFitaBase, kIgicsaBase, kOmegaBase, kZeloBase, kTitleBase,
                            kTitleBase2, kRootBase, kSuffixBase})
      d.write(std::string(name), {});
    EXPECT_TRUE(check_database(d.database()).empty()) << r.label << ": the sound database has findings";
    r.spoil(d);
    const auto found = check_database(d.database());
    ASSERT_EQ(found.size(), 1u) << r.label;
    EXPECT_EQ(found[0].path, d.file(r.file)) << r.label;
    EXPECT_EQ(found[0].line, r.line) << r.label;
    EXPECT_NE(cp1251::to_utf8(found[0].reason).find(r.says), std::string::npos)
        << r.label << ": " << cp1251::to_utf8(found[0].reason);
  }
}
