#include "rubrikon/conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <tuple>

#include "core/support/corpus.h"
#include "core/support/fixtures.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/grabber/grab_words.h"
#include "rubrikon/modern_letters.h"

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
  db.write("udbasen.txt",
           {"oче 1 Acute", "наш 2 Acute", "иже 1 Acute", "eси 3 Grave", "на 1 none", "нбсех 4 Acute", "zкw 1 Acute"});
  db.write("iatbasen.txt", {"нбсех 4", "нбсэх 0", "иже 0", "oче 0"});
}

}  // namespace

TEST(Conversion, RunsTheAutomaticStagesInChainOrder) {
  TempDir db;
  small_database(db);
  bases::TitleList list;
  bases::slova_init(db.database(), list);
  WorkingText text = make_text("Отче наш, иже еси на небесех яко 7 ангелы.");
  const PassContext ctx = test::context_for(db);
  std::vector<std::string> events;
  ConversionStats stats;
  convert_automatic(text, ctx, list, &stats, [&](const StageInfo& s, StageEvent e) {
    events.push_back((e == StageEvent::Begin ? "+" : "-") + std::string(s.caption));
  });
  EXPECT_EQ(events, (std::vector<std::string>{"+breathing", "-breathing", "+\xD0\xAA", "-\xD0\xAA", "+Titles",
                                              "-Titles", "+C--->S", "-C--->S", "+N--->i", "-N--->i", "+Special symbols",
                                              "-Special symbols", "+Accents", "-Accents", "+iat", "-iat", "+Context",
                                              "-Context"}));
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

namespace {

// Characters and faces of a text, for comparing two conversions whole.
std::string text_and_faces(const WorkingText& t) {
  std::string out = t.text();
  for (int p = 1; p <= t.length(); ++p) out += "|" + t.face_at(p);
  return out;
}

struct Converted {
  std::string text_and_faces, accent_list, iat_list;
};

Converted convert_in(const TempDir& db, WorkingText& text) {
  bases::TitleList list;
  bases::slova_init(db.database(), list);
  convert_automatic(text, test::context_for(db), list);
  return {text_and_faces(text), db.read_raw("prom.txt"), db.read_raw("prom2.txt")};
}

}  // namespace

// The passes write iats and the parallel letters; a look-up reads them as the
// modern letters they came from, so converting a converted text changes
// nothing and lists no word that the first conversion settled (нбсэх, with
// its iat, is still the нбсех of the accent base).
TEST(Conversion, ConvertingConvertedTextChangesNothing) {
  TempDir db;
  small_database(db);
  WorkingText text = make_text("Отче наш, иже еси на небесех яко 7 ангелы.");
  const Converted once = convert_in(db, text);
  EXPECT_EQ(once.accent_list, "\xE0\xED\xE3\xE5\xEB\xFB 35\r\n");  // ангелы only
  const Converted twice = convert_in(db, text);
  EXPECT_EQ(twice.text_and_faces, once.text_and_faces);
  EXPECT_EQ(twice.accent_list, once.accent_list);
  EXPECT_EQ(twice.iat_list, once.iat_list);
}

// The same on the learning corpus with the shipped database: the second
// conversion gives the same characters, faces and lists of unplaced words.
// The words the first one wrote under a titla are left to stand, and the
// parallel letters it wrote meet the title lines as their modern letters
// (благовѡ́нныѧ is spelt out again by the line that spelt it out).
TEST(Conversion, ConvertingTheConvertedPsalterAndGospelsChangesNothing) {
  RUBRIKON_SKIP_WITHOUT_CORPUS("psalter-gospels.rtf");
  TempDir db;
  const std::filesystem::path shipped = std::filesystem::path(RUBRIKON_SOURCE_DIR) / "data" / "base";
  for (const auto& entry : std::filesystem::directory_iterator(shipped))
    std::filesystem::copy_file(entry.path(), db.file(entry.path().filename().string()));
  WorkingText text = load_document(test::corpus_file("psalter-gospels.rtf"));
  const std::string before = text_and_faces(text);
  const Converted once = convert_in(db, text);
  // The edition's words carry their accents, which the accent stage keeps, so
  // the first conversion may list nothing; that it ran shows in the text.
  ASSERT_NE(once.text_and_faces, before);
  const Converted twice = convert_in(db, text);
  EXPECT_TRUE(twice.text_and_faces == once.text_and_faces) << "the second conversion changed the text";
  EXPECT_EQ(std::count(twice.accent_list.begin(), twice.accent_list.end(), '\n'),
            std::count(once.accent_list.begin(), once.accent_list.end(), '\n'));
  EXPECT_TRUE(twice.accent_list == once.accent_list);
  EXPECT_TRUE(twice.iat_list == once.iat_list);
}

namespace {

// The words of a book as a person types them: each in its modern letters
// (a titled one in its letters), the first `limit` bytes, cut at a word's end.
WorkingText typed_book(const std::string& path, std::size_t limit) {
  const WorkingText doc = load_document(path);
  std::string out, word;
  for (int p = 1; p <= doc.length() && out.size() < limit; ++p) {
    const std::uint8_t b = doc.at(p);
    if (grabber::is_word_char(b)) {
      word.push_back(static_cast<char>(b));
      continue;
    }
    out += modern_letters(word);
    word.clear();
    // A character the page has no byte for keeps the words apart as a blank.
    out.push_back(doc.unicode_at(p) < 0x80 || cp1251::from_unicode(doc.unicode_at(p)) ? static_cast<char>(b) : ' ');
  }
  return test::text_in_face(cp1251::to_utf8(out), "Times New Roman");
}

// The words of the list `list` (lines "WORD POSITION"), without positions.
std::vector<std::string> listed_words(const std::string& list) {
  std::vector<std::string> words;
  for (const std::string& line : test::split(list, "\r\n"))
    if (!line.empty()) words.push_back(line.substr(0, line.rfind(' ')));
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

struct TwiceRow {
  const char* label;
  const char* file;  // in the corpus
  bool typed;        // already typed; else typed from the book (its first 300,000 bytes)
  bool context;      // the context stage on
};

void PrintTo(const TwiceRow& r, std::ostream* os) { *os << r.label; }

class ConvertingTwiceWithTheShippedDatabase : public ::testing::TestWithParam<TwiceRow> {};

}  // namespace

// A typed text converted with the shipped database, then the result converted
// again: the second conversion reads every converted word as the word it was
// typed as (ѱало́мъ as псаломъ, ꙗ҆́ростїю as яростию), so it changes no
// character or face and lists no word the first did not.
TEST_P(ConvertingTwiceWithTheShippedDatabase, ChangesNothingAndListsNothingNew) {
  const TwiceRow& row = GetParam();
  RUBRIKON_SKIP_WITHOUT_CORPUS(row.file);
  TempDir db;
  const std::filesystem::path shipped = std::filesystem::path(RUBRIKON_SOURCE_DIR) / "data" / "base";
  for (const auto& entry : std::filesystem::directory_iterator(shipped))
    std::filesystem::copy_file(entry.path(), db.file(entry.path().filename().string()));
  WorkingText text =
      row.typed ? load_document(test::corpus_file(row.file)) : typed_book(test::corpus_file(row.file), 300000);
  Settings settings;
  settings.context_stage = row.context;
  PassContext ctx = test::context_for(db);
  ctx.settings = &settings;
  bases::TitleList list;
  bases::slova_init(db.database(), list);
  convert_automatic(text, ctx, list);
  const Converted once{text_and_faces(text), db.read_raw("prom.txt"), db.read_raw("prom2.txt")};
  convert_automatic(text, ctx, list);
  const Converted twice{text_and_faces(text), db.read_raw("prom.txt"), db.read_raw("prom2.txt")};
  if (twice.text_and_faces != once.text_and_faces) {
    // The first words that differ, for the message.
    std::size_t at = 0;
    while (at < once.text_and_faces.size() && once.text_and_faces[at] == twice.text_and_faces[at]) ++at;
    ADD_FAILURE() << "the second conversion changed the text near byte " << at << ": "
                  << cp1251::to_utf8(once.text_and_faces.substr(at > 20 ? at - 20 : 0, 60)) << " / "
                  << cp1251::to_utf8(twice.text_and_faces.substr(at > 20 ? at - 20 : 0, 60));
  }
  for (const auto& [name, first, second] : {std::tuple{"prom.txt", once.accent_list, twice.accent_list},
                                            std::tuple{"prom2.txt", once.iat_list, twice.iat_list}}) {
    std::vector<std::string> added;
    const std::vector<std::string> a = listed_words(first), b = listed_words(second);
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(added));
    EXPECT_EQ(added, std::vector<std::string>{}) << name << ": words the second run lists that the first did not";
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ConvertingTwiceWithTheShippedDatabase,
                         ::testing::Values(TwiceRow{"TypedCathisma", "cathisma1-typed.txt", true, true},
                                           TwiceRow{"TypedCathismaWithoutContext", "cathisma1-typed.txt", true, false},
                                           TwiceRow{"TrebnikTyped", "learning/Trebnik1906.txt.xz", false, true},
                                           TwiceRow{"TrebnikTypedWithoutContext", "learning/Trebnik1906.txt.xz", false,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.label); });

// A run that fails keeps the lists of unplaced words of the run before it:
// the stages after the accent and iat stages (the context base read last)
// must not leave this run's half of the work in prom.txt and prom2.txt.
TEST(Conversion, AFailedRunLeavesTheListsOfTheRunBefore) {
  const struct {
    const char* label;
    std::function<void(const TempDir&)> spoil;
  } rows[] = {
      {"a bad record of the context base", [](const TempDir& db) { db.write("ctxbasen.txt", {"мя мя` 0"}); }},
      {"a context base cut short", [](const TempDir& db) { db.write_raw("ctxbasen.txt", "\xEC\xFF \xEC\xFF` 1"); }},
      {"a bad number in the iat base", [](const TempDir& db) { db.write("iatbasen.txt", {"блажен x"}); }},
  };
  for (const auto& r : rows) {
    TempDir db;
    small_database(db);
    bases::TitleList list;
    bases::slova_init(db.database(), list);
    const PassContext ctx = test::context_for(db);
    WorkingText before = make_text("Отче наш, иже еси на небесех яко 7 ангелы.");
    convert_automatic(before, ctx, list);
    ASSERT_EQ(db.read_utf8("prom.txt"), "ангелы 35\r\n") << r.label;
    r.spoil(db);
    WorkingText failing = make_text("Блажен муж, иже не иде.");
    EXPECT_THROW(convert_automatic(failing, ctx, list), Error) << r.label;
    EXPECT_EQ(db.read_utf8("prom.txt"), "ангелы 35\r\n") << r.label;
    EXPECT_EQ(db.read_utf8("prom2.txt"), "ангелы 35\r\n") << r.label;
    for (const std::string& name : db.names())
      EXPECT_FALSE(name.starts_with(".rubrikon-")) << r.label << ": left " << name;
  }
}

// A number becomes a letter numeral, which is no word: neither automatic
// stage accents it or lists it for the manual stages, while the words around
// it are listed as ever.
TEST(Conversion, LetterNumeralsAreNeitherAccentedNorListed) {
  TempDir db;
  small_database(db);
  bases::TitleList list;
  bases::slova_init(db.database(), list);
  for (const char* typed : {"ангелы 5508 ангелы", "ангелы 1000, ангелы", "ангелы 9999 ангелы"}) {
    SCOPED_TRACE(typed);
    WorkingText text = make_text(typed);
    convert_automatic(text, test::context_for(db), list, nullptr, nullptr);
    const std::string converted = utf8_of(text);
    ASSERT_NE(converted.find('#'), std::string::npos) << converted;
    for (int p = 1; p <= text.length(); ++p)
      if (text.at(p) == '#') {
        EXPECT_EQ(text.face_at(p + 1).find("Acute"), std::string::npos) << converted;
      }
    for (const char* name : {"prom.txt", "prom2.txt"}) {
      const std::string listed = db.read_utf8(name);
      EXPECT_EQ(listed.find('#'), std::string::npos) << name << ": " << listed;
      EXPECT_NE(listed.find("ангелы"), std::string::npos) << name << ": " << listed;
    }
  }
}

// A numeral below a thousand has no thousands sign, and under its titla it
// can spell a word the bases know (48 is м҃и, like ми; 5 is є҃, like є;
// 251 is с҃на, like сн҃а): it is still no word. The word of the same letters
// before it takes its accent, the numeral no accent, and neither list names it.
TEST(Conversion, NumeralsThatSpellWordsAreNeitherAccentedNorListed) {
  const struct {
    const char* typed;
    const char* word;     // the word of the numeral's letters, in the text too
    const char* numeral;  // as the stages leave it
  } rows[] = {
      {"ми 48 ангелы", "ми", "ми"},     {"е 5 ангелы", "e", "e"},         // both є by now
      {"сна 251 ангелы", "сна", "сна"}, {"рек 120 ангелы", "рек", "рк"},  // рк: no word, but listed before
      {"гоe 15 ангелы", "гоe", "ei"},                                     // є҃і
      {"ре 105 ангелы", "ре", "ре"},                                      // an е the iat base makes э
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    TempDir db;
    small_database(db);
    // Both letter runs known to the bases: an accent, and for an е an iat.
    db.write("udbasen.txt", {std::string(r.word) + " 1 Acute", std::string(r.numeral) + " 1 Acute"});
    db.write("iatbasen.txt", {"ре 2", "рэ 0"});
    bases::TitleList list;
    bases::slova_init(db.database(), list);
    WorkingText text = make_text(r.typed);
    convert_automatic(text, test::context_for(db), list, nullptr, nullptr);
    const std::string converted = utf8_of(text);
    const int at = static_cast<int>(text.text().find(' ')) + 2;  // the numeral's first letter
    const int len = static_cast<int>(cp1251::from_utf8(r.numeral).size());
    EXPECT_EQ(cp1251::to_utf8(text.text().substr(static_cast<std::size_t>(at - 1), static_cast<std::size_t>(len))),
              r.numeral)
        << converted;
    EXPECT_NE(text.face_at(1).find("Acute"), std::string::npos) << converted;
    for (int p = at; p < at + len; ++p) {
      EXPECT_EQ(text.face_at(p).find("Acute"), std::string::npos) << converted;
      EXPECT_NE(text.at(p), 0xFD) << converted;  // э: the word ре before it takes it, the numeral not
    }
    for (const char* name : {"prom.txt", "prom2.txt"}) {
      const std::string listed = db.read_utf8(name);
      EXPECT_EQ(listed.find(" " + std::to_string(at) + "\r\n"), std::string::npos) << name << ": " << listed;
    }
  }
}
