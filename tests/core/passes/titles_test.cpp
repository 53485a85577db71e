#include "rubrikon/passes/titles.h"

#include <gtest/gtest.h>

#include <random>

#include "core/support/fixtures.h"
#include "rubrikon/char_classes.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"
#include "rubrikon/unicode/church_slavonic.h"

using namespace rubrikon;
using rubrikon::cp1251::operator""_cp;
using rubrikon::test::face_map;
using rubrikon::test::make_text;
using rubrikon::test::TempDir;
using rubrikon::test::utf8_of;

namespace {

// "T" in a title line of a case stands for the titla face.
std::string expand_face(const std::string& line) {
  const std::string t = " T";
  if (line.size() >= 2 && line.compare(line.size() - 2, 2, t) == 0)
    return line.substr(0, line.size() - 1) + "Irmologion SimplexTitled";
  return line;
}

struct Bases {
  std::vector<std::string> f = {}, v = {}, w = {}, s = {}, title1 = {}, title2 = {};
};

// Writes the bases (all four letter bases exist, empty unless given) and
// loads the title list from them.
bases::TitleList install(const TempDir& db, const Bases& b) {
  db.write("fbasen.txt", b.f);
  db.write("vbasen.txt", b.v);
  db.write("wbasen.txt", b.w);
  db.write("sbasen.txt", b.s);
  std::vector<std::string> t1, t2;
  for (const auto& l : b.title1) t1.push_back(expand_face(l));
  for (const auto& l : b.title2) t2.push_back(expand_face(l));
  db.write("titbasen.txt", t1);
  db.write("titbase2.txt", t2);
  bases::TitleList list;
  bases::slova_init(db.database(), list);
  return list;
}

struct Case {
  const char* label;
  Bases bases;
  std::string in, in_faces;  // faces: one letter per character (core/support/fixtures.h); empty: all plain
  std::string out, out_faces;
};

void run_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    TempDir db;
    const auto list = install(db, c.bases);
    WorkingText text = make_text(c.in, c.in_faces);
    titles(text, test::context_for(db), list);
    EXPECT_EQ(utf8_of(text), c.out) << c.label;
    if (!c.out_faces.empty()) {
      EXPECT_EQ(face_map(text), c.out_faces) << c.label;
    }
  }
}

}  // namespace

TEST(TitlesPass, ParallelLetters) {
  run_cases({
      {"fita, capital for a capital", {.f = {"фео 1"}}, "Феодор феолог", "", "Fеодор fеолог", ""},
      {"an exception line before the general one", {.f = {"фи 0", "ф 1"}}, "физика кофе", "", "физика коfе", ""},
      {"every occurrence, one per look-up", {.f = {"ф 1"}}, "фуфайка", "", "fуfайка", ""},
      {"at most six per word", {.f = {"ф 1"}}, "ффффффф", "", "ffffffф", ""},
      {"igicsa on и", {.v = {"ипост 1"}}, "ипостась Ипостась", "", "vпостась Vпостась", ""},
      {"igicsa on в", {.v = {"еванг 2"}}, "евангелие ЕВАНГЕЛИЕ", "", "еvангелие ЕVАНГЕЛИЕ", ""},
      {"omega", {.w = {"яко 3"}}, "яко ЯКО", "", "якw ЯКW", ""},
      {"omega on a Latin o, which the fragments read as о", {.w = {"о 1"}}, "бoг", "", "бwг", ""},
      {"zelo", {.s = {"зело 1"}}, "зело Зело", "", "sело Sело", ""},
      {"a line naming another letter is passed over", {.f = {"ма 2", "фа 1"}}, "мафа", "", "маfа", ""},
      {"each step starts from the word as collected", {.f = {"ф 1"}, .v = {"фв 2"}}, "фв", "", "fv", ""},
      {"the replaced letter keeps its face", {.w = {"его 3"}}, "его", "B..", "егw", "B.."},
      {"a fragment line starting with a space matches nothing", {.f = {" 1"}}, "фа", "", "фа", ""},
      {"the hard sign belongs to the word", {.f = {"фъ 1"}}, "Иосифъ", "", "Иосиfъ", ""},
  });
}

TEST(TitlesPass, TitleStep) {
  run_cases({
      {"a main entry inside a longer word", {.title1 = {"благ блг 3 T"}}, "преблагий", "", "преблгий", ".....T.."},
      {"a whole-word entry, any case, first letter's case restored",
       {.title2 = {"бог бг 2 T"}},
       "бог Бог БОГ богатый",
       "",
       "бг Бг Бг богатый",
       ".T..T..T........"},
      {"ОТ also starts a longer word, and t takes no breathing",
       {.title2 = {"от t 1 Irmologion"}},
       "от отец Отче поток",
       "B..B.....B.......",
       "t tец Tче поток",
       "..............."},
      {"a final ъ must be in the whole-word entry",
       {.title2 = {"дух дх 2 T", "духъ дхъ 2 T"}},
       "духъ дух",
       "",
       "дхъ дх",
       ".T...T"},
      {"a match at the first letter gives the vowel back its breathing",
       {.title1 = {"ангел аггл 4 T"}},
       "ангел Ангелы",
       "B.....B.....",
       "аггл Агглы",
       "B..T.B..T."},
      {"the breathing replaces a titla given to the first letter",
       {.title1 = {"ааа а 1 T"}},
       "ааак",
       "B...",
       "ак",
       "B."},
      {"the line's own accent on the first vowel goes under the breathing",
       {.title1 = {"ангелъ ангелъ 1 Irmologion Acute", "ангели ангели 1 Irmologion BrthGrave"}},
       "ангелъ ангели",
       "B..... B.....",
       "ангелъ ангели",
       "a......g....."},
      {"an earlier line's accent on the first vowel outlives a later match there",
       {.title1 = {"отче отче 1 Irmologion BrthCircumflex", "отч oч 2 T"}},
       "отче",
       "B...",
       "oче",
       "cT."},
      {"inside a longer word a line's breathing is dropped and its accent kept",
       {.title1 = {"отче отче 1 Irmologion BrthAcute", "ангел ангел 1 Irmologion Breathing"}},
       "праотче архангел",
       "",
       "праотче архангел",
       "...A............"},
      {"a line's plain first letter takes the plain breathing",
       {.title1 = {"отче отче 1 Irmologion Acute", "отч oч 1 Irmologion"}},
       "отче",
       "B...",
       "oче",
       "B.."},
      {"all matching entries, each on the word as the ones before left it",
       {.title1 = {"аб ба 1 T", "ба в 1 T"}},
       "каб",
       "",
       "кв",
       ".T"},
      {"list order decides", {.title1 = {"ба в 1 T", "аб ба 1 T"}}, "каб", "", "кба", ".T."},
      {"one entry replaces its first occurrence only", {.title1 = {"бог бг 2 T"}}, "богбог", "", "бгбог", ".T..."},
      {"shorter replacements move the words after them",
       {.title2 = {"господи гди 3 T", "помилуй помилуй 1 Irmologion"}},
       "господи помилуй господи",
       "",
       "гди помилуй гди",
       "..T...........T"},
      {"longer replacements too", {.title1 = {"х ххх 2 T"}}, "ах бах вах", "", "аххх баххх ваххх", "..T.....T.....T."},
      {"a hyphen separates words", {.title2 = {"бог бг 2 T"}}, "бог-бог", "", "бг-бг", ".T..T"},
      {"an empty title word matches nothing", {.title1 = {" x 1 T"}}, "бог", "", "бог", "..."},
      {"a face position outside the replacement: the line is passed over",
       {.title1 = {"бог бг 5 T"}},
       "бог да",
       "",
       "бог да",
       "......"},
      {"so is an empty replacement", {.title1 = {"бог  1 T"}}, "бог да", "", "бог да", "......"},
  });
}

// A line that names a superscript letter after a tab puts it over its
// titled letter; the export writes it (with the pokrytie where the books do);
// other lines, old ones too, put none, and a replaced letter loses its own.
TEST(TitlesPass, SuperscriptLettersOfTheLines) {
  struct Row {
    const char* label;
    Bases bases;
    const char* in;
    const char* exported;  // the Unicode export of the result
  };
  const Row rows[] = {
      {"s under the pokrytie",
       {.title2 = {"господи гди 2 Irmologion SimplexTitled	с"}},
       "господи помилуй",
       "гдⷭ҇и помилꙋй"},
      {"de without it, inside a word",
       {.title1 = {"богородиц бц 2 Irmologion SimplexTitled	д"}},
       "богородице",
       "бцⷣе"},
      {"a capital keeps it", {.title2 = {"господи гди 2 Irmologion SimplexTitled	с"}}, "Господи", "Гдⷭ҇и"},
      {"an old line: a plain titla", {.title2 = {"господи гди 2 T"}}, "господи", "гд҃и"},
      {"a later line over the letter takes it away",
       {.title1 = {"господ гд 2 Irmologion SimplexTitled	с", "гди гди 3 Irmologion"}},
       "господи",
       "гди"},
  };
  for (const Row& r : rows) {
    TempDir db;
    const auto list = install(db, r.bases);
    WorkingText text = make_text(r.in, "");
    titles(text, test::context_for(db), list);
    EXPECT_EQ(unicode::to_utf8(text), r.exported) << r.label;
  }
}

// A text the pass has been over (a converted text converted again, Church
// Slavonic text loaded as it is) holds abbreviations and parallel letters.
// An abbreviation is left as it stands: the letter fragments and the title
// lines are keyed on spelt-out words. A parallel letter that stands for one
// modern letter meets the lines as that letter does, so that the word comes
// out as its typed form would.
TEST(TitlesPass, WordsAlreadyWrittenInChurchSlavonic) {
  run_cases({
      {"a letter fragment passes over a word under a titla",
       {.w = {"хом 2"}},
       "дхомъ духомъ",
       ".T.... ......",
       "дхомъ духwмъ",
       ".T.........."},
      {"so does a title line",
       {.title2 = {"спсающаго спасающаго 1 Irmologion"}},
       "спсающагw спсающаго",
       ".T....... .........",
       "спсающагw спасающаго",
       ".T.................."},
      {"omega and omikron read as о", {.title1 = {"отц oц 2 T"}}, "oтцу Oтцу wтцу", "", "oцу Oцу oцу", "BT..BT..BT."},
      {"a spell-out line meets the word the letter steps already spelt",
       {.title1 = {"благ блг 2 T"}, .title2 = {"блговонныя благовwнныя 1 Irmologion"}},
       "благовwнныя благовонныя",
       "",
       "благовwнныя благовwнныя",
       "......................."},
      {"decimal i, iat and igicsa after е read as и, е and в",
       {.title2 = {"евангелие еvнглiе 3 T"}},
       "еvангелiе еvангэлiе",
       "",
       "еvнглiе еvнглiе",
       "B.T.....B.T...."},
      {"the letters spelt by two stay what they are", {.title2 = {"отец oтц 3 T"}}, "tец", "", "tец", "..."},
      // As typed, psalom, yarostiyu, pribegokh, umom, os'mom meet their
      // fragments (exceptions here), not the one a converted letter would
      // leave them to (о 1).
      {"ѱ, ꙗ, iat, ᲂу and omikron are asked as their typed letters",
       {.w = {"салом 0", "ярост 0", "прибег 0", "умом 0", "осьм 0", "о 1"}},
       "pаломъ zростiю прибэгохъ uмомъ Oсьмомъ",
       "",
       "pаломъ zростiю прибэгохъ uмомъ Oсьмомъ",
       ""},
      {"a letter already drawn as the step draws it stays", {.w = {"его 3"}}, "егw Егw", "", "егw Егw", ""},
      {"a decimal i is the small и it was typed as", {.v = {"мир 2"}}, "мiръ МIръ", "", "мvръ МVръ", ""},
      {"a title line meets a word with ѱ as its typed form",
       {.title2 = {"псаломъ pаломъ 4 Irmologion Acute"}},
       "pаломъ Pаломъ",
       "",
       "pаломъ Pаломъ",
       "...A......A.."},
  });
}

TEST(TitlesPass, NumeralsAndTitlesInOneWord) {
  run_cases({
      // 007 becomes the one letter з: the title step matches what the text
      // now holds, so бог is found where it stands.
      {"digits shrink before a title", {.title1 = {"бог бг 2 T"}}, "007бог", "", "збг", "T.T"},
      // A word that began with a digit keeps its letters small and gets no breathing.
      {"no breathing or capital after a leading digit", {.title1 = {"ан АН 1 T"}}, "1н", "", "ан", "T."},
  });
}

TEST(TitlesPass, ALetterBaseIsOpenedOnlyForWordsWithItsLetters) {
  TempDir db;
  const auto list = install(db, {});
  std::remove(db.file("fbasen.txt").c_str());
  const PassContext ctx = test::context_for(db);
  WorkingText no_fita = make_text("бог и мир");
  EXPECT_NO_THROW(titles(no_fita, ctx, list));
  WorkingText fita = make_text("бог фа");
  const Error e = test::error_from([&] { titles(fita, ctx, list); });
  EXPECT_EQ(e.message(), "File not found");
  EXPECT_EQ(e.path(), db.file("fbasen.txt"));
}

TEST(TitlesPass, AFailureKeepsTheWorkDoneBeforeIt) {
  TempDir db;
  const auto list = install(db, {.f = {"ф x"}, .title2 = {"бог бг 2 T"}});
  WorkingText text = make_text("бог фа бог");
  const Error e = test::error_from([&] { titles(text, test::context_for(db), list); });
  EXPECT_EQ(e.message(), "'x' is not a valid integer value");
  EXPECT_EQ(e.line(), 1);
  EXPECT_EQ(utf8_of(text), "бг фа бог");
}

TEST(TitlesPass, StopsAfterTheWordInHandAndReportsWhereItSearches) {
  TempDir db;
  const auto list = install(db, {.title2 = {"бог бг 2 T"}});
  test::ProgressLog log;
  PassContext ctx = test::context_for(db, log.context());
  WorkingText all = make_text("бог бог");
  titles(all, ctx, list);
  EXPECT_EQ(utf8_of(all), "бг бг");
  EXPECT_EQ(log.positions, (std::vector<int>{1, 3}));  // the second search starts after "бг"

  test::StopRequest stop(1);
  ctx.stop_requested = stop.callback();
  WorkingText stopped = make_text("бог бог");
  titles(stopped, ctx, list);
  EXPECT_EQ(utf8_of(stopped), "бг бог");
}

// The title step through its index against the entries tried one by one on
// plain strings, on random words and entries over a small alphabet.
TEST(TitlesPass, IndexedTitleStepAgreesWithTryingEveryEntry) {
  const std::string letters = "\xE0\xE1\xEE\xF2\xCE\xD2\xFA";  // а б о т О Т ъ
  auto naive_word = [](const std::string& word, const std::vector<bases::TitleEntry>& entries, std::size_t main_count) {
    const auto first = static_cast<std::uint8_t>(word[0]);
    std::string text = word, copy = word;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::string w = cp1251::uc(entries[i].word);
      if (w.empty()) continue;
      auto at = cp1251::uc(copy).find(w);
      if (at == std::string::npos) continue;
      if (i >= main_count && w.size() != copy.size() && !(at == 0 && w == "\xCE\xD2")) continue;
      text.replace(at, w.size(), cp1251::lc(entries[i].replacement));
      copy.replace(at, w.size(), entries[i].replacement);
      if (text.empty()) break;
      const bool cap = cp1251::upper(first) == first && !is_digit(first);
      text[0] = static_cast<char>(cap ? cp1251::upper(static_cast<std::uint8_t>(text[0]))
                                      : cp1251::lower(static_cast<std::uint8_t>(text[0])));
    }
    return text;
  };

  std::mt19937 rng(7);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto word = [&](int max_len) {
    std::string w;
    for (int i = 0, n = 1 + pick(max_len); i < n; ++i) w.push_back(letters[static_cast<std::size_t>(pick(7))]);
    return w;
  };
  int changed = 0;
  for (int round = 0; round < 200; ++round) {
    TempDir db;
    Bases b;
    for (int i = 0, n = 1 + pick(8); i < n; ++i) b.title1.push_back(cp1251::to_utf8(word(2) + " " + word(3)) + " 1 T");
    for (int i = 0, n = pick(5); i < n; ++i) b.title2.push_back(cp1251::to_utf8(word(3) + " " + word(2)) + " 1 T");
    if (pick(2)) b.title2.push_back("от t 1 T");
    // Keep the letter steps out of it: no fragment can match.
    b.w = {"zz 1"};
    const auto list = install(db, b);

    std::string in, expected;
    for (int i = 0, n = 1 + pick(6); i < n; ++i) {
      const std::string w = word(6);
      in += (i ? " " : "") + w;
      expected += (i ? " " : "") + naive_word(w, list.entries, list.main_count);
    }
    WorkingText text = make_text(cp1251::to_utf8(in));
    titles(text, test::context_for(db), list);
    ASSERT_EQ(text.text(), expected) << "round " << round << ": " << cp1251::to_utf8(in);
    changed += text.text() != in;
  }
  EXPECT_GT(changed, 50);  // the entries did match, often
}

// The review is told of each word whose titla the usage's books do not
// always write as the pass did: a titled word they sometimes spell out, a
// spelt-out word they sometimes title, with the share they title. A word
// they always or never title, one the service books never write, and one
// not listed are left without a note, unless a title line titled it and a
// later line spelt it out again (noted with the value 0). A second run (over the text the first
// one wrote, its titled word no longer readable as the word) keeps both
// notes and adds none.
TEST(TitlesPass, NotesTheWordsTheBooksTitleOnlySometimes) {
  TempDir db;
  db.write("titshare.txt", {"бог 60 100", "дух 100 50", "отче 40 0", "свят 0 20", "мир - 30"});
  const auto list =
      install(db, {.title1 = {"бож бж 2 T"}, .title2 = {"бог бг 2 T", "дух дх 2 T", "бжий божий 1 Irmologion"}});
  WorkingText text = make_text("Бог дух отче свят мир слово божий божество");
  auto notes = [&] {
    std::string s;
    for (const auto& n : text.notes()) {
      char value[16];
      std::snprintf(value, sizeof value, "%.2f", n.value);
      s += (s.empty() ? "" : " ") + std::to_string(n.start) + "+" + std::to_string(n.length) + ":" +
           std::string(review::reason_name(n.reason)) + "=" + value + (n.changed ? ",titled" : ",spelt");
      EXPECT_EQ(n.stage, StageId::titles);
    }
    return s;
  };
  titles(text, test::context_for(db), list);
  EXPECT_EQ(utf8_of(text), "Бг дх отче свят мир слово божий бжество");
  EXPECT_EQ(notes(), "1+2:titla=0.60,titled 7+4:titla=0.40,spelt 27+5:titla=0.00,spelt");
  titles(text, test::context_for(db), list);
  EXPECT_EQ(notes(), "1+2:titla=0.60,titled 7+4:titla=0.40,spelt 27+5:titla=0.00,spelt");
}
