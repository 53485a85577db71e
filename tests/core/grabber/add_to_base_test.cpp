#include "rubrikon/grabber/add_to_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/support/fixtures.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"
#include "rubrikon/file_io.h"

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
       "слово 2 acute\r\nвода 2 acute\r\nпети 2 acute\r\n"_cp, 2},
      {"lines of fewer than 4 bytes skipped, 4 kept",
       "",
       {"", "да"_cp, "абв"_cp, "", "абвг"_cp, "и 1"_cp},
       "абвг\r\n"_cp, 1},
      {"a list of short lines changes nothing", "слово 2 acute\r\n"_cp, {"", "да"_cp, " 1 "},
       "слово 2 acute\r\n"_cp, 0},
      {"an empty list changes nothing", "x 1 acute\r\n", {}, "x 1 acute\r\n", 0},
      {"lines go out as they stand, blanks and case included",
       "",
       {"", "  Вода 2 ACUTE  "_cp, "вода 2 acute"_cp, "вода 2 acute"_cp},
       "  Вода 2 ACUTE  \r\nвода 2 acute\r\nвода 2 acute\r\n"_cp, 3},
      {"a last line without its line end gets one first",
       "слово 2 acute"_cp,
       {"", "вода 2 acute"_cp},
       "слово 2 acute\r\nвода 2 acute\r\n"_cp, 1},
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
