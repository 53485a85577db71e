// The shared fixtures guard many tests at once: a fixture that passed where
// it should fail would quietly empty every check built on it.

#include "core/support/fixtures.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

using namespace rubrikon;

TEST(TestFixtures, ErrorFromFailsTheTestWhenNothingIsThrown) {
  EXPECT_NONFATAL_FAILURE(test::error_from([] {}, "a quiet action"), "a quiet action: no error");

  const Error e = test::error_from([] { throw Error("File not found", "/db/udbasen.txt", 3); });
  EXPECT_EQ(e.message(), "File not found");
  EXPECT_EQ(e.path(), "/db/udbasen.txt");
  EXPECT_EQ(e.line(), 3);
  // Another exception is no error of the system's: it reaches the test.
  EXPECT_THROW(test::error_from([] { throw std::runtime_error("other"); }), std::runtime_error);
}

// Every letter shows again as itself, so no two letters name one face (but
// the blank, which is plain too and shows as '.').
TEST(TestFixtures, FaceLettersShowAsThemselves) {
  for (const auto& [letter, face] : test::kFaceLetters) {
    SCOPED_TRACE(std::string(1, letter) + " " + std::string(face));
    const WorkingText t = test::make_text("ба", std::string(1, letter));
    EXPECT_EQ(t.face_at(1), face);
    EXPECT_EQ(test::face_map(t), std::string(1, letter == ' ' ? '.' : letter) + ".");
  }
  EXPECT_EQ(test::face_map(test::text_in_face("аб", "Irmologion Unknown")), "??");
  EXPECT_THROW(test::make_text("а", "#"), std::invalid_argument);
}

TEST(TestFixtures, TempDirWritesAsTheSystemWritesAndLeavesNothing) {
  std::string folder;
  {
    const test::TempDir db;
    folder = db.path();
    ASSERT_EQ(folder.back(), '/');
    db.write("udbasen.txt", {"бог 2 Acute", ""});
    EXPECT_EQ(db.read_raw("udbasen.txt"), "\xE1\xEE\xE3 2 Acute\r\n\r\n");
    db.append_raw("udbasen.txt", "\xE4\xF3\xF5 1");
    EXPECT_EQ(db.lines("udbasen.txt"), (std::vector<std::string>{"бог 2 Acute", "", "<unterminated>дух 1"}));
    EXPECT_EQ(db.names(), std::set<std::string>{"udbasen.txt"});
    EXPECT_THROW(db.write_raw("no/such/folder.txt", "x"), std::runtime_error);
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}
