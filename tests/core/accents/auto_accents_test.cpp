#include "rubrikon/accents/auto_accents.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/support/fixtures.h"
#include "rubrikon/error.h"

using namespace rubrikon;
using rubrikon::test::make_text;
using rubrikon::test::TempDir;

namespace {

// "pos=face" for every character not in the plain face, blank-separated.
std::string marks(const WorkingText& t) {
  std::string s;
  for (int p = 1; p <= t.length(); ++p)
    if (t.face_at(p) != "Irmologion") s += (s.empty() ? "" : " ") + std::to_string(p) + "=" + t.face_at(p);
  return s;
}

}  // namespace

TEST(AutoAccents, PlacesFacesAndListsWhatTheBaseDoesNotSettle) {
  struct Case {
    const char* label;
    std::vector<std::string> base;
    std::string text, marks, prom;  // prom in UTF-8, CR LF line ends
  } cases[] = {
      {"any case of the word",
       {"слово 2 Acute"},
       "СЛОВО Слово слово.",
       "2=Irmologion Acute 8=Irmologion Acute 14=Irmologion Acute",
       ""},
      {"a stressed first letter also carries the breathing",
       {"оно 1 Acute", "добро 3 Grave"},
       "оно добро.",
       "1=Irmologion BrthAcute 7=Irmologion Grave",
       ""},
      {"circumflex on the first letter", {"ими 1 Circumflex"}, "ими.", "1=Irmologion BrthCircumflex", ""},
      {"none: no mark and not listed", {"ныне 2 none"}, "ныне присно.", "", "присно 6\r\n"},
      {"None names no face: the line is passed over", {"ныне 2 None"}, "ныне.", "", "ныне 1\r\n"},
      {"so is an empty type", {"сын 2 ", "сын 2 Acute"}, "сын.", "2=Irmologion Acute", ""},
      {"position 0 counts as absent", {"бог 0 Acute"}, "бог дух.", "", "бог 1\r\nдух 5\r\n"},
      {"the first of two lines wins", {"бог 2 Acute", "бог 1 Grave"}, "бог.", "2=Irmologion Acute", ""},
      {"a misspelt or overlong type is passed over", {"дух 2 Acuet", "дух 2 CircumflexLong"}, "дух.", "", "дух 1\r\n"},
      {"the type keeps its case", {"дух 2 grave"}, "дух.", "2=Irmologion grave", ""},
      {"one-letter words are never listed", {}, "и бог.", "", "бог 3\r\n"},
      {"the word ending the text is accented", {"бог 2 Acute"}, "дух бог", "6=Irmologion Acute", "дух 1\r\n"},
      {"but never listed", {}, "бог дух", "", "бог 1\r\n"},
      {"only separators", {"бог 2 Acute"}, " .,\r\n", "", ""},
      {"the hard sign ends a word", {"бог 2 Acute"}, "богъ сынъмой.", "2=Irmologion Acute", "сын 6\r\nмой 10\r\n"},
      {"every occurrence has its own line", {}, "дух и дух.", "", "дух 1\r\nдух 7\r\n"},
      {"a line end counts two positions", {}, "бог\r\nдух.", "", "бог 1\r\nдух 6\r\n"},
      {"a position past the word marks nothing and lists the word",
       {"бог 5 Acute"},
       "бог дух.",
       "",
       "бог 1\r\nдух 5\r\n"},
      {"so does a negative one", {"бог -1 Acute"}, "дух бог.", "", "дух 1\r\nбог 5\r\n"},
  };
  for (const auto& c : cases) {
    TempDir db;
    db.write("udbasen.txt", c.base);
    db.write_raw("prom.txt", "stale line 1\r\n");
    WorkingText text = make_text(c.text);
    AccentStats stats;
    auto_accents(text, test::context_for(db), &stats);
    EXPECT_EQ(marks(text), c.marks) << c.label;
    EXPECT_EQ(db.read_utf8("prom.txt"), c.prom) << c.label;
    EXPECT_EQ(stats.listed, static_cast<int>(std::count(c.prom.begin(), c.prom.end(), '\n'))) << c.label;
    EXPECT_EQ(stats.accented, static_cast<int>(std::count(c.marks.begin(), c.marks.end(), '='))) << c.label;
  }
}

// The list is written whole when the stage ends: a stage that fails leaves
// the list of the last run as it was, for the manual stage to go on with.
TEST(AutoAccents, FailuresLeaveTheListOfTheLastRun) {
  {
    TempDir db;  // no accent base at all
    db.write_raw("prom.txt", "stale 1\r\n");
    WorkingText text = make_text("бог дух.");
    const Error e = test::error_from([&] { auto_accents(text, test::context_for(db)); });
    EXPECT_EQ(e.message(), "File not found");
    EXPECT_EQ(e.path(), db.file("udbasen.txt"));
    EXPECT_EQ(db.read_raw("prom.txt"), "stale 1\r\n");
  }
  {
    TempDir db;
    db.write("udbasen.txt", {"дух 2 Acute", "бог x Acute"});
    db.write_raw("prom.txt", "stale 1\r\n");
    WorkingText text = make_text("сын бог дух.");
    const Error e = test::error_from([&] { auto_accents(text, test::context_for(db)); });
    EXPECT_EQ(e.message(), "'x' is not a valid integer value");
    EXPECT_EQ(e.line(), 2);
    EXPECT_EQ(db.read_raw("prom.txt"), "stale 1\r\n");
    EXPECT_EQ(marks(text), "") << "the stage went on past the failing word";
  }
  {
    TempDir db;
    PassContext ctx;
    ctx.database = Database::open(db.path() + "missing/");
    WorkingText text = make_text("бог.");
    EXPECT_EQ(test::error_from([&] { auto_accents(text, ctx); }).path(), db.path() + "missing/udbasen.txt");
  }
}

TEST(AutoAccents, StopsAfterTheWordInHand) {
  TempDir db;
  db.write("udbasen.txt", {"бог 2 Acute"});
  WorkingText text = make_text("бог бог бог.");
  test::ProgressLog log;
  PassContext ctx = test::context_for(db, log.context());
  test::StopRequest stop(2);
  ctx.stop_requested = stop.callback();
  auto_accents(text, ctx);
  EXPECT_EQ(marks(text), "2=Irmologion Acute 6=Irmologion Acute");
  EXPECT_EQ(log.positions, (std::vector<int>{4, 8}));  // the position after each word
}

// A word that reaches the stage with an accent (a title line accents the
// titled word it writes; a converted text converted again) keeps it alone:
// the line of another word with the same letters must not add a second.
// Breathings and titla are no accent, and each word is judged by itself.
TEST(AutoAccents, LeavesAWordThatAlreadyCarriesAnAccentAlone) {
  struct Face {
    int pos;
    const char* face;
  };
  struct Case {
    const char* label;
    std::string text;
    std::vector<Face> faces;  // given before the stage runs
    std::string marks, prom;
  } cases[] = {
      {"a titled word accented by its title line",
       "стою стою.",
       {{2, "Irmologion SimplexTitled"}, {3, "Irmologion Acute"}},
       "2=Irmologion SimplexTitled 3=Irmologion Acute 9=Irmologion Grave",
       ""},
      {"an accent on the first letter, joined to the breathing",
       "оно.",
       {{1, "Irmologion BrthGrave"}},
       "1=Irmologion BrthGrave",
       ""},
      {"a face name in another case is still the accent", "стою.", {{2, "irmologion acute"}}, "2=irmologion acute", ""},
      {"a titla alone is no accent",
       "стою.",
       {{2, "Irmologion SimplexTitled"}},
       "2=Irmologion SimplexTitled 4=Irmologion Grave",
       ""},
      {"nor is a breathing", "оно.", {{1, "Irmologion Breathing"}}, "1=Irmologion Breathing 3=Irmologion Grave", ""},
      {"an accent on the neighbour settles only the neighbour",
       "дух стою.",
       {{2, "Irmologion Acute"}},
       "2=Irmologion Acute 8=Irmologion Grave",
       ""},
      {"an accented word is not listed either",
       "бог мой.",
       {{2, "Irmologion Acute"}},
       "2=Irmologion Acute",
       "мой 5\r\n"},
  };
  for (const auto& c : cases) {
    TempDir db;
    db.write("udbasen.txt", {"стою 4 Grave", "оно 3 Grave"});
    WorkingText text = make_text(c.text);
    for (const auto& f : c.faces) text.set_face(f.pos, 1, f.face);
    AccentStats stats;
    auto_accents(text, test::context_for(db), &stats);
    EXPECT_EQ(marks(text), c.marks) << c.label;
    EXPECT_EQ(db.read_utf8("prom.txt"), c.prom) << c.label;
  }
}
