#include "rubrikon/conversion.h"

#include <gtest/gtest.h>

#include "core/support/fixtures.h"

using namespace rubrikon;
using rubrikon::test::make_text;
using rubrikon::test::TempDir;
using rubrikon::test::utf8_of;

namespace {

// A database in which every stage has something to do on "Отче наш, иже еси
// на небесех яко 7 ...".
void small_database(const TempDir& db) {
  db.write("fbasen.txt", {});
  db.write("vbasen.txt", {});
  db.write("wbasen.txt", {"яко 3"});
  db.write("sbasen.txt", {});
  db.write("titbasen.txt", {"отче оче 2 Irmologion SimplexTitled", "небес нбс 2 Irmologion SimplexTitled"});
  db.write("titbase2.txt", {});
  db.write("udbasen.txt", {"oче 1 Acute", "наш 2 Acute", "иже 1 Acute", "eси 3 Grave", "на 1 none",
                           "нбсех 4 Acute", "zкw 1 Acute"});
  db.write("iatbasen.txt", {"нбсех 4", "нбсэх 0", "иже 0", "oче 0"});
}

}  // namespace

TEST(Conversion, RunsTheAutomaticStagesInChainOrder) {
  TempDir db;
  small_database(db);
  bases::TitleList list;
  bases::slova_init(db.path(), list);
  WorkingText text = make_text("Отче наш, иже еси на небесех яко 7 ангелы.");
  const PassContext ctx = test::context_for(db);
  std::vector<std::string> events;
  ConversionStats stats;
  convert_automatic(text, ctx, list, &stats, [&](const StageInfo& s, StageEvent e) {
    events.push_back((e == StageEvent::Begin ? "+" : "-") + std::string(s.caption));
  });
  EXPECT_EQ(events, (std::vector<std::string>{"+breathing", "-breathing", "+\xD0\xAA", "-\xD0\xAA", "+Titles",
                                              "-Titles", "+C--->S", "-C--->S", "+N--->i", "-N--->i",
                                              "+Special symbols", "-Special symbols", "+Accents", "-Accents",
                                              "+iat", "-iat", "+Context", "-Context"}));
  // breathing, ъ, titla (оче, нбс, the numeral з), omega (якw), special
  // symbols (O, e, z), accents, iat (нбсэх).
  EXPECT_EQ(utf8_of(text), "Oче нашъ, иже eси на нбсэхъ zкw з ангелы.");
  EXPECT_EQ(text.face_at(1), "Irmologion BrthAcute");
  EXPECT_EQ(text.face_at(2), "Irmologion SimplexTitled");
  EXPECT_EQ(text.face_at(23), "Irmologion SimplexTitled");  // б of нбсэхъ
  EXPECT_EQ(text.face_at(25), "Irmologion Acute");          // its iat keeps the accent
  EXPECT_EQ(text.face_at(33), "Irmologion SimplexTitled");  // the numeral
  EXPECT_EQ(stats.accents.accented, 6);
  EXPECT_EQ(stats.iat.letters, 1);
  EXPECT_EQ(stats.titles.titles, 2);
  EXPECT_EQ(stats.titles.parallel_letters, 1);
  EXPECT_EQ(db.read_utf8("prom.txt"), "ангелы 35\r\n");
  EXPECT_EQ(db.read_utf8("prom2.txt"), "ангелы 35\r\n");  // eси has the Latin e by now
}

// The hand-over order of the stage table: every stage hands over only to
// later ones, and a run of all stages (always the first choice) meets every
// stage once, in table order, ending with the last.
TEST(Conversion, StageTableHandsOverForwardThroughEveryStage) {
  const auto& table = stage_table();
  for (const StageInfo& s : table) {
    for (const auto& next : s.next) {
      if (next) {
        EXPECT_GT(stage_info(*next).number, s.number) << s.caption;
      }
    }
  }
  std::vector<int> visited;
  for (std::optional<StageId> s = table.front().id; s; s = stage_info(*s).next[0])
    visited.push_back(stage_info(*s).number);
  std::vector<int> all;
  for (const StageInfo& s : table) all.push_back(s.number);
  EXPECT_EQ(visited, all);
  EXPECT_EQ(table.back().next, (std::array<std::optional<StageId>, 3>{}));
  for (const StageInfo& s : automatic_stages()) EXPECT_EQ(s.kind, StageKind::Automatic) << s.caption;
  EXPECT_NE(table[automatic_stages().size()].kind, StageKind::Automatic);
}
