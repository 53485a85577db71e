#include "rubrikon/grabber/add_to_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/support/fixtures.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"
#include "rubrikon/file_io.h"
#include "rubrikon/maintenance/sort_bases.h"
#include "rubrikon/pass_context.h"

using namespace rubrikon;
using namespace rubrikon::cp1251;
using rubrikon::grabber::addtobase;

namespace {

class AddToBase : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return dir_.file(name); }

  test::TempDir dir_;
};

}  // namespace

TEST_F(AddToBase, AppendsTheListAfterItsFirstLine) {
  struct Case {
    const char* name;
    std::string before;  // the base's bytes
    std::vector<std::string> lines;
    std::string after;
    int written;
  };
  const Case cases[] = {
      {"first line skipped, even a record",
       "слово 2 acute\r\n"_cp,
       {"первое 1 acute"_cp, "вода 2 acute"_cp, "пети 2 acute"_cp},
       "слово 2 acute\r\nвода 2 acute\r\nпети 2 acute\r\n"_cp,
       2},
      {"lines of fewer than 4 bytes skipped, 4 kept",
       "",
       {"", "да"_cp, "абв"_cp, "", "абвг"_cp, "и 1"_cp},
       "абвг\r\n"_cp,
       1},
      {"a list of short lines changes nothing",
       "слово 2 acute\r\n"_cp,
       {"", "да"_cp, " 1 "},
       "слово 2 acute\r\n"_cp,
       0},
      {"an empty list changes nothing", "x 1 acute\r\n", {}, "x 1 acute\r\n", 0},
      {"lines go out as they stand, blanks and case included",
       "",
       {"", "  Вода 2 ACUTE  "_cp, "вода 2 acute"_cp, "вода 2 acute"_cp},
       "  Вода 2 ACUTE  \r\nвода 2 acute\r\nвода 2 acute\r\n"_cp,
       3},
      {"a last line without its line end gets one first",
       "слово 2 acute"_cp,
       {"", "вода 2 acute"_cp},
       "слово 2 acute\r\nвода 2 acute\r\n"_cp,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = path("udbasen.txt");
    write_file_atomically(base, c.before);
    EXPECT_EQ(addtobase(c.lines, base), c.written);
    EXPECT_EQ(to_utf8(read_file(base)), to_utf8(c.after));
  }
}

TEST_F(AddToBase, PressedTwiceAppendsTwice) {
  const std::string base = path("iatbasen.txt");
  write_file_atomically(base, "");
  const std::vector<std::string> list{"", "свет 3"_cp};
  addtobase(list, base);
  addtobase(list, base);
  EXPECT_EQ(read_file(base), "свет 3\r\nсвет 3\r\n"_cp);
}

TEST_F(AddToBase, AMissingBaseIsFileNotFoundAndNotCreated) {
  const std::string base = path("udbasen.txt");
  for (const auto& list : {std::vector<std::string>{"", "вода 2 acute"_cp}, std::vector<std::string>{}}) {
    const Error e = test::error_from([&] { addtobase(list, base); }, "a missing base");
    EXPECT_EQ(e.message(), "File not found");
    EXPECT_EQ(e.path(), base);
    EXPECT_FALSE(std::filesystem::exists(base));
  }
}

// Adding and the duplicate removal after it (grab --add) are one step: when
// the sort fails, before it replaced a base or after it replaced the first
// one, both bases hold again exactly what they held, so that a retry does
// not add the lines a second time; the error names the file that failed.
TEST(AddThenSort, AFailedSortPutsBothBasesBack) {
  const struct {
    const char* label;
    const char* blocked;  // the plain sort's copy made a directory: that base's sort fails
  } rows[] = {
      {"the first base's sort fails", "udbasen.new"},
      {"the second base's sort fails after the first was replaced", "iatbasen.new"},
  };
  for (const auto& r : rows) {
    test::TempDir db;
    const std::string accent =
        "\xE2\xEE\xE4\xE0 4 Acute\r\n\xE2\xEE\xE4\xE0 4 Acute\r\n";  // a duplicate the sort removes
    const std::string iat = "\xE2\xE5\xF0\xE0 2\r\n";
    db.write_raw("udbasen.txt", accent);
    db.write_raw("iatbasen.txt", iat);
    std::filesystem::create_directory(db.file(r.blocked));
    Settings settings;
    settings.internal_cache = false;
    const Error e = test::error_from(
        [&] {
          bases::append_all({{db.file("udbasen.txt"), {"\xF5\xEB\xE5\xE1 2 Acute"}},
                             {db.file("iatbasen.txt"), {"\xF5\xEB\xE5\xE1 3"}}},
                            [&] { maintenance::sort_grabbed_bases(db.database(), settings); });
        },
        r.label);
    EXPECT_EQ(e.path(), db.file(r.blocked)) << r.label;
    EXPECT_EQ(e.detail(), bases::kNothingAdded) << r.label;
    EXPECT_EQ(db.read_raw("udbasen.txt"), accent) << r.label;
    EXPECT_EQ(db.read_raw("iatbasen.txt"), iat) << r.label;
    for (const std::string& name : db.names())
      EXPECT_TRUE(name.ends_with(".txt") || name == r.blocked) << r.label << ": left " << name;
  }
}
