#include "rubrikon/accents/auto_iat.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/support/fixtures.h"
#include "rubrikon/error.h"

using namespace rubrikon;
using rubrikon::test::face_map;
using rubrikon::test::make_text;
using rubrikon::test::TempDir;
using rubrikon::test::utf8_of;

TEST(AutoIat, PlacesChainsAndListsWordsWithE) {
  struct Case {
    const char* label;
    std::vector<std::string> base;
    std::string text, out, prom2;
  } cases[] = {
      {"one iat, nothing left to list", {"белый 2"}, "белый.", "бэлый.", ""},
      {"the rest of the word is listed in its new form", {"вечер 2"}, "вечер.", "вэчер.", "вэчер 1\r\n"},
      {"a chain places every iat", {"вечер 2", "вэчер 4", "вэчэр 0"}, "вечер.", "вэчэр.", ""},
      {"position 0 ends the chain unlisted", {"хлеб 0"}, "хлеб.", "хлеб.", ""},
      {"any case; a capital Е becomes the capital iat", {"вера 2"}, "ВЕРА Вера.", "ВЭРА Вэра.", ""},
      {"a line naming another letter than е is passed over", {"бог 1"}, "бог.", "бог.", ""},
      {"listed: two letters or more with е or Е",
       {},
       "мед е бог МЕД мeд.",
       "мед е бог МЕД мeд.",
       "мед 1\r\nМЕД 11\r\n"},
      {"the word ending the text is converted but not listed", {"белый 2"}, "мед белый", "мед бэлый", "мед 1\r\n"},
      {"and never listed", {}, "белый мед", "белый мед", "белый 1\r\n"},
      {"a line naming a letter already iat ends the chain", {"белый 2", "бэлый 2"}, "белый.", "бэлый.", ""},
      {"so does a position past the word", {"мед 7"}, "мед сел.", "мед сел.", "сел 5\r\n"},
      {"the hard sign ends a word", {"сел 2"}, "селъ.", "сэлъ.", ""},
  };
  for (const auto& c : cases) {
    TempDir db;
    db.write("iatbasen.txt", c.base);
    db.write_raw("prom2.txt", "stale 1\r\n");
    WorkingText text = make_text(c.text);
    IatStats stats;
    auto_iat(text, test::context_for(db), &stats);
    EXPECT_EQ(utf8_of(text), c.out) << c.label;
    EXPECT_EQ(db.read_utf8("prom2.txt"), c.prom2) << c.label;
    EXPECT_EQ(stats.listed, static_cast<int>(std::count(c.prom2.begin(), c.prom2.end(), '\n'))) << c.label;
  }
}

TEST(AutoIat, TheAccentStaysOnTheLetterAndTheCountIsKept) {
  TempDir db;
  db.write("iatbasen.txt", {"вечер 2", "вэчер 4", "вэчэр 0"});
  WorkingText text = make_text("вечер вечер.", ".A..........");
  IatStats stats;
  auto_iat(text, test::context_for(db), &stats);
  EXPECT_EQ(utf8_of(text), "вэчэр вэчэр.");
  EXPECT_EQ(face_map(text), ".A..........");
  EXPECT_EQ(stats.letters, 4);
  EXPECT_EQ(text.length(), 12);
}

TEST(AutoIat, FailuresStopTheStageWhereTheyHappen) {
  TempDir db;
  db.write("iatbasen.txt", {"белый 2", "мед 2 "});
  db.write_raw("prom2.txt", "stale 1\r\n");
  WorkingText text = make_text("сел белый мед дело.");
  PassContext ctx = test::context_for(db);
  const Error e = test::error_from([&] { auto_iat(text, ctx); });
  EXPECT_EQ(e.message(), "'2 ' is not a valid integer value");
  EXPECT_EQ(e.path(), db.file("iatbasen.txt"));
  EXPECT_EQ(e.line(), 2);
  EXPECT_EQ(utf8_of(text), "сел бэлый мед дело.");  // replaced before the failure stays replaced
  EXPECT_EQ(db.read_raw("prom2.txt"), "stale 1\r\n") << "the list is only written when the stage ends";

  TempDir empty;
  empty.write_raw("prom2.txt", "stale 1\r\n");
  ctx.database = empty.shared_database();
  EXPECT_THROW(auto_iat(text, ctx), Error);
  EXPECT_EQ(empty.read_raw("prom2.txt"), "stale 1\r\n");
}

// A word under a titla is asked first under its letters and "~": сн҃е
// (сыне) and снѣ (in sleep) have the same letters, and each keeps its own
// line. A titled word without such a line is asked as any word.
TEST(AutoIat, ATitledWordIsAskedUnderItsOwnKeyFirst) {
  struct Case {
    const char* label;
    std::vector<std::string> base;
    std::string out;  // of the text "сне сне." with the first word titled
  } cases[] = {
      {"each its own line", {"сне 3", "сне~ 0"}, "сне снэ."},
      {"the titled line in either order", {"сне~ 0", "сне 3"}, "сне снэ."},
      {"a titled chain follows titled lines", {"сне 0", "сне~ 3", "снэ~ 0"}, "снэ сне."},
      {"no titled line: the word's own", {"сне 3"}, "снэ снэ."},
      {"a titled line is never an untitled word's", {"сне~ 3"}, "снэ сне."},
  };
  for (const auto& c : cases) {
    TempDir db;
    db.write("iatbasen.txt", c.base);
    WorkingText text = make_text("сне сне.");
    text.set_face(2, 1, "Irmologion SimplexTitled");
    auto_iat(text, test::context_for(db), nullptr);
    EXPECT_EQ(utf8_of(text), c.out) << c.label;
    EXPECT_EQ(text.face_at(2), "Irmologion SimplexTitled") << c.label;
  }
}
