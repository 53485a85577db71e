#include "rubrikon/bases/lookups.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "core/support/fixtures.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/base_index.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"

using namespace rubrikon;
using namespace rubrikon::bases;
using rubrikon::cp1251::operator""_cp;
using rubrikon::test::TempDir;

namespace {

// Runs `f`, expecting the system's error; returns "message@line".
std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.message() + "@" + std::to_string(e.line());
  }
  return "no error";
}

}  // namespace

TEST(AccentLookup, WholeWordCaseIgnoredFirstLineWins) {
  TempDir db;
  db.write("udbasen.txt", {
                              "слово 2 Acute",
                              "СЛОВО 1 Grave",          // same word again: never seen
                              "бог 2 grave",            // the type keeps its case
                              "дух 2 CircumflexExtra",  // names no face: passed over
                              "нет 0 Acute",            // position 0 is returned as it stands
                              "ныне 2 none",
                              "одна",      // no space: never matches
                              " 2 Acute",  // empty word: never matches
                              "сын 2 ",    // empty type: passed over
                              "сын 3 Acute", "дух 1 Grave",
                              "ныне 1 None",  // only "none" itself says no accent
                          });
  const Database& dir = db.database();
  struct Case {
    std::string word;
    AccentHit hit;
  } cases[] = {
      {"слово", {2, "Acute"}}, {"СЛОВО", {2, "Acute"}}, {"Слово", {2, "Acute"}}, {"слов", {0, ""}},
      {"словоо", {0, ""}},     {"бог", {2, "grave"}},   {"дух", {1, "Grave"}},   {"нет", {0, "Acute"}},
      {"ныне", {2, "none"}},   {"одна", {0, ""}},       {"", {0, ""}},           {"сын", {3, "Acute"}},
  };
  for (const auto& c : cases) EXPECT_EQ(in_base(dir, cp1251::from_utf8(c.word)), c.hit) << c.word;
}

// A word spelt with the letters the passes write (iat, є, fita, omega,
// omikron, оу, ꙗ, zelo, decimal i, igicsa) finds the line of the word as
// it was typed, letter for letter, when no line spells it as it stands; a
// line that does spell it wins. The iat base is read as written: a step of
// an iat chain that is not in it is the manual stage's question.
TEST(AccentLookup, WrittenLettersReadAsTheModernOnes) {
  TempDir db;
  db.write("udbasen.txt", {
                              "тебе 2 Acute",
                              "федор 2 Grave",
                              "звезда 5 Acute",
                              "сие 2 Acute",
                              "евангелие 3 Acute",
                              "мир 2 Acute",
                              "мIр 2 Circumflex",  // the written spelling has its own line
                              "ко 2 none",
                          });
  db.write("iatbasen.txt", {"тебе 4"});
  struct Case {
    const char* label;
    std::string word;  // page bytes
    AccentHit hit;
  } cases[] = {
      {"iat (written as the page's э)", "тебэ"_cp, {2, "Acute"}},
      {"fita", "fедор"_cp, {2, "Grave"}},
      {"zelo and iat", "sвэзда"_cp, {5, "Acute"}},
      {"decimal i", "сiе"_cp, {2, "Acute"}},
      {"igicsa after е reads as в", "еvангелие"_cp, {3, "Acute"}},
      {"igicsa elsewhere reads as и", "мvр"_cp, {2, "Acute"}},
      {"an exact line wins", "мiр"_cp, {2, "Circumflex"}},
      {"omega and omikron", "кw"_cp, {2, "none"}},
      {"capitals", "ТЕБЭ"_cp, {2, "Acute"}},
      {"another length is another word", "тебэх"_cp, {0, ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(in_base(db.database(), c.word), c.hit) << c.label;
  EXPECT_EQ(in_iat_base(db.database(), "тебе"_cp), 4);
  EXPECT_EQ(in_iat_base(db.database(), "тебэ"_cp), kNotInBase);
}

TEST(AccentLookup, OnlyTheFirstMatchingLineIsConverted) {
  TempDir db;
  db.write("udbasen.txt", {
                              "аз x Acute",  // malformed, never the first match of другой
                              "слово 2 Acute",
                              "вера 2",  // one blank: the position field is empty
                              "вера 2 Acute",
                              "земля два Acute",
                          });
  EXPECT_EQ(in_base(db.database(), "слово"_cp), (AccentHit{2, "Acute"}));
  EXPECT_EQ(error_of([&] { in_base(db.database(), "ВЕРА"_cp); }), "'' is not a valid integer value@3");
  EXPECT_EQ(cp1251::to_utf8(error_of([&] { in_base(db.database(), "земля"_cp); })),
            "'два' is not a valid integer value@5");
  EXPECT_EQ(error_of([&] { in_base(db.database(), "аз"_cp); }), "'x' is not a valid integer value@1");
}

TEST(IatLookup, ChainsZerosAndMalformedPositions) {
  TempDir db;
  db.write("iatbasen.txt", {
                               "белый 2", "вера 2", "ВЕРА 0",
                               "дело 2 ",   // followed by a blank: not an integer
                               "тело 2 3",  // a further field: not an integer
                               "хлеб 0",
                               "лес",  // no space
                           });
  struct Case {
    std::string word;
    std::string outcome;
  } cases[] = {
      {"белый", "2"},
      {"БЕЛЫЙ", "2"},
      {"вера", "2"},
      {"хлеб", "0"},
      {"бэлый", "-1"},
      {"лес", "-1"},
      {"", "-1"},
      {"дело", "'2 ' is not a valid integer value@4"},
      {"тело", "'2 3' is not a valid integer value@5"},
  };
  for (const auto& c : cases) {
    std::string got;
    try {
      got = std::to_string(in_iat_base(db.database(), cp1251::from_utf8(c.word)));
    } catch (const Error& e) {
      got = e.message() + "@" + std::to_string(e.line());
    }
    EXPECT_EQ(got, c.outcome) << c.word;
  }
}

// Of the lines whose words read alike once written letters are read as the
// modern ones, the first in the file answers, whichever spelling it has.
TEST(AccentLookup, AmongWordsThatReadAlikeTheFirstLineWins) {
  // No line spells the word looked up as it stands.
  const struct {
    const char* label;
    std::vector<std::string> lines;
    const char* word;
    AccentHit hit;
  } cases[] = {
      {"written spelling first", {"мIр 3 Grave", "мир 2 Acute"}, "мvр", {3, "Grave"}},
      {"modern spelling first", {"мир 2 Acute", "мIр 3 Grave"}, "мvр", {2, "Acute"}},
      {"two written spellings, omega first", {"кw 1 Grave", "кo 2 Acute"}, "ко", {1, "Grave"}},
      {"two written spellings, omikron first", {"кo 2 Acute", "кw 1 Grave"}, "ко", {2, "Acute"}},
  };
  for (const auto& c : cases) {
    TempDir db;
    db.write("udbasen.txt", c.lines);
    EXPECT_EQ(in_base(db.database(), cp1251::from_utf8(c.word)), c.hit) << c.label;
  }
}

TEST(LetterLookup, FirstMatchingLineInFileOrderAnywhereInTheWord) {
  TempDir db;
  db.write("fbasen.txt", {
                             "фи 0",  // an exception before the general line
                             "ф 1",
                             "фео 1",  // later than "ф": never reached
                         });
  db.write("wbasen.txt", {
                             "якоже 0",
                             "его 3",
                             "яко 3",
                             "о 5",   // beyond its fragment: passed over
                             "о -1",  // negative: passed over
                             "сон 2",
                         });
  const Database& dir = db.database();
  struct Case {
    std::string word;
    std::uint8_t letter;
    LetterHit hit;
  } cases[] = {
      {"физика", 0xF4, {0, 0}},                            // the exception ends the search
      {"кофе", 0xF4, {3, 1}},   {"Феодор", 0xF4, {1, 1}},  // "ф" comes first in the file
      {"ФЕОДОР", 0xD4, {1, 1}},                            // either case of the letter selects the base
      {"кофф", 0xF4, {3, 1}},                              // the first occurrence
      {"бог", 0xF4, {0, 0}},    {"твоего", 0xEE, {4, 3}}, {"якоже", 0xEE, {0, 0}}, {"яко", 0xEE, {1, 3}},
      {"ЯКО", 0xCE, {1, 3}},    {"сон", 0xEE, {1, 2}},  // "о 5" and "о -1" name no letter of "о"
      {"сонсон", 0xEE, {1, 2}}, {"ом", 0xEE, {0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(in_bukva_base(dir, cp1251::from_utf8(c.word), c.letter), c.hit) << c.word;
}

TEST(LetterLookup, MalformedLinesFailOnlyAsTheFirstMatch) {
  TempDir db;
  db.write("sbasen.txt", {
                             "зв 1", "зел x", "зело 1",
                             " 1",  // empty fragment: matches nothing, not even ""
                         });
  EXPECT_EQ(in_bukva_base(db.database(), "звезда"_cp, 0xF1), (LetterHit{1, 1}));
  EXPECT_EQ(error_of([&] { in_bukva_base(db.database(), "зело"_cp, 0xF1); }), "'x' is not a valid integer value@2");
  EXPECT_EQ(in_bukva_base(db.database(), "ab"_cp, 0xF1), (LetterHit{0, 0}));
}

TEST(LetterLookup, BaseNamesByLetterCode) {
  const std::pair<std::uint8_t, std::string_view> cases[] = {
      {0xF4, "fbasen.txt"}, {0xD4, "fbasen.txt"}, {0xE2, "vbasen.txt"}, {0xC2, "vbasen.txt"},
      {0xEE, "wbasen.txt"}, {0xCE, "wbasen.txt"}, {0xF1, "sbasen.txt"}, {0xD1, "sbasen.txt"}};
  for (const auto& [code, name] : cases) EXPECT_EQ(letter_base_name(code), name) << int(code);
  EXPECT_THROW(letter_base_name(0xE7), std::invalid_argument);  // з is not a base's code
}

TEST(LookupFreshness, EveryChangeOfTheFileIsSeenAndNothingElseRereads) {
  TempDir db;
  db.write("udbasen.txt", {"бог 2 Acute"});
  const Database& dir = db.database();
  const std::string path = db.file("udbasen.txt");
  EXPECT_EQ(in_base(dir, "бог"_cp).position, 2);

  const auto builds = index_builds(dir);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(in_base(dir, "бог"_cp).position, 2);
  EXPECT_EQ(index_builds(dir), builds) << "an unchanged file was read again";

  append_lines(path, {"дух 1 Grave"_cp});  // our own append
  EXPECT_EQ(in_base(dir, "дух"_cp), (AccentHit{1, "Grave"}));

  db.append_raw("udbasen.txt", "сын 1 Acute\r\n"_cp);  // someone else's append
  EXPECT_EQ(in_base(dir, "сын"_cp), (AccentHit{1, "Acute"}));

  // Replaced by a file of the same size: another inode.
  db.write_raw("udbasen.new", "бог 3 Acute\r\nдух 1 Grave\r\nсын 1 Acute\r\n"_cp);
  ASSERT_EQ(std::rename(db.file("udbasen.new").c_str(), path.c_str()), 0);
  EXPECT_EQ(in_base(dir, "бог"_cp).position, 3);

  // Rewritten in place by our writer, same inode and same size.
  rewrite_lines(path, {"бог 4 Acute"_cp, "дух 1 Grave"_cp, "сын 1 Acute"_cp});
  EXPECT_EQ(in_base(dir, "бог"_cp).position, 4);

  std::remove(path.c_str());
  EXPECT_EQ(error_of([&] { in_base(dir, "бог"_cp); }), "File not found@0");
}

// Inside a pass a look-up skips the fstat() of its base for a while; what it
// must still see, and how soon.
TEST(LookupFreshness, InAPassAnotherProcessesChangeWaitsAtMostTheRecheckInterval) {
  TempDir db;
  db.write("udbasen.txt", {"бог 2 Acute"});
  const Database& dir = db.database();
  const std::string path = db.file("udbasen.txt");
  EXPECT_EQ(in_base(dir, "бог"_cp).position, 2);
  db.append_raw("udbasen.txt", "дух 1 Grave\r\n"_cp);  // just before the pass: no interval has passed
  {
    const LookupPass pass;
    EXPECT_EQ(in_base(dir, "дух"_cp).position, 1) << "the first look-up of a pass examines its base";

    // Not one fstat() per look-up: at most one per interval begun.
    const auto checks = file_checks();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(in_base(dir, "бог"_cp).position, 2);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LE(file_checks() - checks, static_cast<std::uint64_t>(2 + ms / kPassRecheckMs));

    append_lines(path, {"сын 1 Acute"_cp});  // our own write: seen at once
    EXPECT_EQ(in_base(dir, "сын"_cp).position, 1);

    // Another thread is outside this pass and checks at every look-up.
    db.append_raw("udbasen.txt", "лес 2 Acute\r\n"_cp);
    int other = -1;
    std::thread([&] { other = in_base(dir, "лес"_cp).position; }).join();
    EXPECT_EQ(other, 2);

    db.append_raw("udbasen.txt", "вол 2 Acute\r\n"_cp);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPassRecheckMs + 30));
    EXPECT_EQ(in_base(dir, "вол"_cp).position, 2) << "a foreign change waited longer than the interval";
  }
  db.append_raw("udbasen.txt", "дом 2 Acute\r\n"_cp);  // after the pass: seen at once again
  EXPECT_EQ(in_base(dir, "дом"_cp).position, 2);
}

// Inside a pass a thread keeps its last answer for each base: each
// database still answers for itself, when more of them are looked up in turn
// than the thread keeps answers for, and a base rewritten by our writer in
// one of them is seen at once.
TEST(LookupFreshness, InAPassEachDatabaseAnswersForItself) {
  constexpr int kDatabases = 8;
  std::vector<TempDir> dbs(kDatabases);
  for (int i = 0; i < kDatabases; ++i) {
    dbs[static_cast<std::size_t>(i)].write("udbasen.txt", {"бог " + std::to_string(1 + i % 3) + " Acute"});
    dbs[static_cast<std::size_t>(i)].write("iatbasen.txt", {i % 2 ? "бес 2" : "бес 0"});
    dbs[static_cast<std::size_t>(i)].write("wbasen.txt", {i % 2 ? "бог 2" : "ог 1"});
  }
  const LookupPass pass;
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < kDatabases; ++i) {
      SCOPED_TRACE("database " + std::to_string(i) + ", round " + std::to_string(round));
      const Database& dir = dbs[static_cast<std::size_t>(i)].database();
      EXPECT_EQ(in_base(dir, "бог"_cp).position, 1 + i % 3);
      EXPECT_EQ(in_iat_base(dir, "бес"_cp), i % 2 ? 2 : 0);
      EXPECT_EQ(in_bukva_base(dir, "богу"_cp, 0xEE), (i % 2 ? LetterHit{1, 2} : LetterHit{2, 1}));
    }
  rewrite_lines(dbs[3].file("udbasen.txt"), {"бог 3 Grave"_cp});
  EXPECT_EQ(in_base(dbs[3].database(), "бог"_cp), (AccentHit{3, "Grave"}));
  EXPECT_EQ(in_base(dbs[4].database(), "бог"_cp).position, 2);
}

TEST(LookupFreshness, AMissingBaseNamesItsPath) {
  TempDir db;
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { in_base(db.database(), "a"); }, "udbasen.txt"},
      {[&] { in_iat_base(db.database(), "a"); }, "iatbasen.txt"},
      {[&] { in_bukva_base(db.database(), "a", 0xE2); }, "vbasen.txt"},
  };
  for (const auto& [f, name] : cases) {
    const Error e = test::error_from(f, name);
    EXPECT_EQ(e.message(), "File not found");
    EXPECT_EQ(e.path(), db.file(name));
  }
}
