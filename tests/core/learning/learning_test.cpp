#include "rubrikon/learning/learning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "core/support/fixtures.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/conversion.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"
#include "rubrikon/file_io.h"

using namespace rubrikon;
using namespace rubrikon::learning;

namespace {

const char* const kAllBases[] = {"udbasen.txt", "iatbasen.txt", "fbasen.txt",   "vbasen.txt",   "wbasen.txt",
                                 "sbasen.txt",  "titbasen.txt", "titbase2.txt", "korbasen.txt", "sufbasen.txt"};

// A word of a hand-accented document: its page letters (as UTF-8) and one
// face letter per letter (core/support/fixtures.h), `times` times over.
struct DocWord {
  const char* letters;
  const char* faces;
  int times = 1;
};

WorkingText document(const std::vector<DocWord>& words) {
  std::string text, faces;
  for (const auto& w : words)
    for (int i = 0; i < w.times; ++i) {
      if (!text.empty()) {
        text += ' ';
        faces += ' ';
      }
      text += w.letters;
      faces += w.faces;
    }
  return test::make_text(text, faces);
}

using BaseLines = std::map<std::string, std::vector<std::string>>;  // file -> UTF-8 lines

void make_database(const test::TempDir& db, const BaseLines& existing) {
  for (const char* name : kAllBases) {
    const auto it = existing.find(name);
    db.write(name, it == existing.end() ? std::vector<std::string>{} : it->second);
  }
}

std::vector<std::string> utf8_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(cp1251::to_utf8(l));
  return out;
}

struct Converted {
  std::string text, faces;
};

// The eight automatic stages on `modern` (UTF-8) followed by a line end, so
// that its last word ends as a word inside a text does.
Converted convert(const test::TempDir& db, const std::string& modern, const Settings& settings = {}) {
  WorkingText t = test::text_in_face(modern + "\r\n");
  PassContext ctx = test::context_for(db);
  ctx.settings = &settings;
  bases::TitleList titles;
  bases::slova_init(db.database(), titles);
  convert_automatic(t, ctx, titles);
  Converted c{test::utf8_of(t), test::face_map(t)};
  c.text.resize(c.text.size() - 2);
  c.faces.resize(c.faces.size() - 2);
  return c;
}

struct Conversion {
  const char* modern;
  const char* church;
  const char* faces;
};

struct Row {
  const char* label;
  std::vector<DocWord> document;
  BaseLines existing;
  BaseLines learnt;                     // a base not named here must receive nothing
  std::vector<Conversion> conversions;  // after the learnt lines are written
  int given_up = 0;
};

const Row kRows[] = {
    {"the majority is taken over whole forms: letters and accent together",
     {{"всегw", "....G", 3}, {"всего", "....A", 2}, {"всего", "....C", 2}},
     {},
     {{"udbasen.txt", {"всегw 5 Grave"}}, {"iatbasen.txt", {"всегw 0"}}, {"wbasen.txt", {"всего 5"}}},
     {{"всего", "всегw", "....G"}}},
    {"a tie goes to the form met first",
     {{"слово", "..A.."}, {"слово", "....A"}},
     {},
     {{"udbasen.txt", {"слово 3 Acute"}}},
     {{"слово", "слово", "..A.."}}},
    {"a tie goes to the form met first, the other way round",
     {{"слово", "....A"}, {"слово", "..A.."}},
     {},
     {{"udbasen.txt", {"слово 5 Acute"}}},
     {{"слово", "слово", "....A"}}},
    {"homographs: the commoner form wins, and no accent is a form too",
     {{"и", "B", 2}, {"и", "g"}, {"не", ".."}, {"не", ".G", 2}},
     {},
     {{"udbasen.txt", {"и 1 none", "не 2 Grave"}}, {"iatbasen.txt", {"не 0"}}},
     {{"и не", "и не", "B .G"}}},
    {"the iat chain is learnt whole and ends with 0",
     {{"вэрэ", ".A.."}},
     {},
     {{"udbasen.txt", {"вере 2 Acute"}}, {"iatbasen.txt", {"вере 2", "вэре 4", "вэрэ 0"}}},
     {{"вере", "вэрэ", ".A.."}}},
    {"an accent joined to the breathing is an accent at position 1",
     {{"аще", "a.."}},
     {},
     {{"udbasen.txt", {"аще 1 Acute"}}, {"iatbasen.txt", {"аще 0"}}},
     {{"аще Аще", "аще Аще", "a.. a.."}}},
    {"a second omega is found with the first one masked",
     {{"бwгw", ".A.."}},
     {},
     {{"udbasen.txt", {"бwгw 2 Acute"}}, {"wbasen.txt", {"бого 2", "бwго 4"}}},
     {{"бого", "бwгw", ".A.."}}},
    {"a shorter fragment that would fire inside a longer word gets an exception line before it",
     {{"сегw", "...A"}, {"всего", "....A"}},
     {},
     {{"udbasen.txt", {"сегw 4 Acute", "всего 5 Acute"}},
      {"iatbasen.txt", {"сегw 0", "всего 0"}},
      {"wbasen.txt", {"всего 0", "сего 4"}}},
     {{"сего всего", "сегw всего", "...A ....A"}}},
    {"the fragment holds the ъ the hard-sign pass adds",
     {{"Fаворъ", "...A.."}},
     {},
     {{"udbasen.txt", {"fавор 4 Acute"}}, {"fbasen.txt", {"фаворъ 1"}}},
     {{"Фавор", "Fаворъ", "...A.."}}},
    {"ѿ, an erok, a capital Є, a decimal i before a consonant and an iat at the start come from titbase2.txt",
     {{"t", "."}, {"над", "..E"}, {"Eсть", "a..."}, {"мiра", ".A.."}, {"эдятъ", "B.A.."}},
     {},
     {{"udbasen.txt", {"t 1 none", "над 1 none", "eсть 1 Acute", "мiра 2 Acute", "эдят 3 Acute"}},
      {"titbase2.txt",
       {"отъ t 1 Irmologion", "надъ над 3 Irmologion Erok", "есть eсть 1 Irmologion Breathing",
        "мира мiра 1 Irmologion", "едятъ эдятъ 1 Irmologion Breathing"}}},
     {{"от над Есть есть мира едят", "t над Eсть eсть мiра эдятъ", ". ..E a... a... .A.. B.A.."}}},
    {"what the bases already say wins",
     {{"слово", "..A.."}, {"добро", "....A"}, {"вэрэ", ".A.."}, {"сегw", "...A"}, {"всего", "....A"}},
     {{"udbasen.txt", {"слово 3 Acute", "добро 2 Acute"}}, {"iatbasen.txt", {"вере 2"}}, {"wbasen.txt", {"сего 4"}}},
     // слово is settled; добро is accented otherwise by the base and given
     // up; вере's chain is completed; сего's omega is the base's; the base's
     // сего line would put an omega into всего, so a title line spells it.
     {{"udbasen.txt", {"вере 2 Acute", "сегw 4 Acute", "всего 5 Acute"}},
      {"iatbasen.txt", {"вэре 4", "вэрэ 0", "сегw 0", "всего 0"}},
      {"titbase2.txt", {"всего всего 1 Irmologion"}}},
     {{"слово добро вере сего всего", "слово добро вэрэ сегw всего", "..A.. .A... .A.. ...A ....A"}},
     1},
    {"two words that need different lines for one key: the commoner keeps it",
     // The accent stage reads мыъдомъ as мы and дом; дом, accented on its
     // own, is met more often.
     {{"мыъдомъ", ".A.....", 1}, {"домъ", ".A..", 2}},
     {},
     {{"udbasen.txt", {"дом 2 Acute"}}},
     {{"дом", "домъ", ".A.."}},
     1},
    {"a word that no line can make the passes spell is given up",
     {{"языкъ", "B.A.."}},  // the special-symbols pass always writes an initial я as ꙗ
     {},
     {},
     {},
     1},
};

// What a learner makes of a document of the usage and another: read as a
// document of another usage (apart) or as one more like the first.
Learnt learn_beside(const std::vector<DocWord>& usage, const std::vector<DocWord>& other, bool apart,
                    const Database& db) {
  const WorkingText usage_doc = document(usage), other_doc = document(other);
  Learner learner;
  learner.read(usage_doc);
  if (apart)
    learner.read_other_usage(other_doc);
  else
    learner.read(other_doc);
  return learner.learn(db);
}

}  // namespace

TEST(Learning, LearnsLinesThatMakeTheConversionSpellEachWord) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.label);
    const test::TempDir db;
    make_database(db, row.existing);
    const WorkingText doc = document(row.document);
    const Learnt learnt = learn({&doc}, db.database());
    ASSERT_FALSE(learnt.stopped);
    for (std::size_t b = 0; b < kLearntBases.size(); ++b) {
      const std::string name(kLearntBases[b]);
      if (name == "ctxbasen.txt") continue;    // the context records: tests/core/context
      if (name == "guessbasen.txt") continue;  // the guess records: tests/core/guess
      const auto it = row.learnt.find(name);
      EXPECT_EQ(utf8_lines(learnt.bases[b]), it == row.learnt.end() ? std::vector<std::string>{} : it->second) << name;
    }
    EXPECT_EQ(learnt.summary.given_up, row.given_up);

    write_learnt(learnt, db.database());
    for (const Conversion& c : row.conversions) {
      const Converted out = convert(db, c.modern);
      EXPECT_EQ(out.text, c.church) << c.modern;
      std::string faces = c.faces;  // a blank's face is the plain one
      std::replace(faces.begin(), faces.end(), ' ', '.');
      EXPECT_EQ(out.faces, faces) << c.modern;
    }
  }
}

TEST(Learning, TakesTheMajorityOverAllDocuments) {
  const test::TempDir db;
  make_database(db, {});
  const WorkingText first = document({{"слово", "..A.."}});
  const WorkingText second = document({{"слово", "....A", 2}});
  const Learnt learnt = learn({&first, &second}, db.database());
  EXPECT_EQ(utf8_lines(learnt.bases[0]), std::vector<std::string>{"слово 5 Acute"});
}

// A corpus is read one book at a time: the learner that reads the books
// one after another, each let go before the next, learns what learning them
// together does, majorities across books included.
TEST(Learning, ReadingBookByBookLearnsWhatAllTogetherDo) {
  const test::TempDir db;
  make_database(db, {});
  const std::vector<DocWord> books[] = {
      {{"слово", "..A.."}, {"вэра", ".A.."}, {"бгъ", ".T."}},
      {{"слово", "....A", 2}, {"вэра", ".A.."}, {"Вэра", ".A.."}},
      {{"мwй", ".A."}, {"12", ".."}},
  };
  std::vector<WorkingText> docs;
  for (const auto& b : books) docs.push_back(document(b));
  const Learnt together = learn({&docs[0], &docs[1], &docs[2]}, db.database());

  Learner learner;
  for (const auto& b : books) {
    const WorkingText doc = document(b);
    ASSERT_TRUE(learner.read(doc));
  }
  const Learnt one_by_one = learner.learn(db.database());
  EXPECT_EQ(one_by_one.bases, together.bases);
  EXPECT_EQ(one_by_one.summary.words_read, together.summary.words_read);
  EXPECT_EQ(one_by_one.summary.learnt, together.summary.learnt);
  EXPECT_EQ(utf8_lines(one_by_one.bases[0]).front(), "слово 5 Acute");
  // The learner starts afresh after learning.
  EXPECT_EQ(learner.learn(db.database()).summary.words_read, 0);
}

// Books loaded on several threads, a few ahead of the one counted, teach
// what the same books read in turn do: every base, the context records with
// titled neighbours keyed by the title lines among them, and the books of
// another usage kept apart. More books than are ever loaded at once.
TEST(Learning, ReadingBooksOnSeveralThreadsLearnsWhatReadingThemInTurnDoes) {
  const test::TempDir db;
  make_database(db, {{"titbasen.txt",
                      {"отца oтца 4 Irmologion Grave", "отц oц 2 Irmologion SimplexTitled",
                       "молитв млтв 2 Irmologion SimplexTitled"}},
                     {"titbase2.txt", {"сына сна 2 Irmologion SimplexTitled"}}});
  const std::vector<DocWord> kinds[] = {
      {{"мя", ".G"}, {"Oца", "BTG"}, {"мя", ".G"}, {"сна", ".T."}, {"слово", "..A.."}},
      {{"мя", ".A", 3}, {"вэра", ".A.."}, {"млтву", ".T...", 2}},
      {{"молитву", "...A..."}, {"слово", "....A"}, {"мя", ".G"}, {"боже", ".A.."}},
      {{"Вэра", ".A.."}, {"12", ".."}, {"мя", ".A"}},
  };
  constexpr std::size_t kBooks = 23;
  // The books of the usage title молитву more often than they spell it out,
  // the others only spell it out, more often than all the rest title it.
  const std::vector<DocWord> other = {{"молитву", "...A...", 4}};
  auto other_usage = [](std::size_t i) { return i % 5 == 2; };
  std::vector<WorkingText> books;
  for (std::size_t i = 0; i < kBooks; ++i)
    books.push_back(document(other_usage(i) ? other : kinds[(i * 3) % std::size(kinds)]));

  Learner in_turn;
  in_turn.spell_titled_by(title_list_for_learning(db.database()));
  for (std::size_t i = 0; i < kBooks; ++i)
    ASSERT_TRUE(other_usage(i) ? in_turn.read_other_usage(books[i]) : in_turn.read(books[i]));
  const Learnt expected = in_turn.learn(db.database());
  ASSERT_EQ(utf8_lines(expected.bases[6]), std::vector<std::string>{})
      << "the books of the usage title the word: it is not spelt out again";
  const std::vector<std::string> context = utf8_lines(expected.bases[7]);
  ASSERT_TRUE(std::any_of(context.begin(), context.end(), [](const std::string& l) { return l.ends_with(" отца"); }))
      << "no record keys the titled neighbour by the title lines: " << ::testing::PrintToString(context);

  Learner side_by_side;
  side_by_side.spell_titled_by(title_list_for_learning(db.database()));
  std::vector<std::size_t> counted;
  ASSERT_TRUE(side_by_side.read_all(
      kBooks, [&](std::size_t i) { return books[i]; }, other_usage, {}, [&](std::size_t i) { counted.push_back(i); }));
  std::vector<std::size_t> in_order(kBooks);
  std::iota(in_order.begin(), in_order.end(), std::size_t{0});
  EXPECT_EQ(counted, in_order);
  const Learnt learnt = side_by_side.learn(db.database());
  for (std::size_t b = 0; b < kLearntBases.size(); ++b)
    EXPECT_EQ(learnt.bases[b], expected.bases[b]) << kLearntBases[b];
  EXPECT_EQ(learnt.summary.words_read, expected.summary.words_read);
  EXPECT_EQ(learnt.summary.distinct, expected.summary.distinct);
  EXPECT_EQ(learnt.summary.titled_distinct, expected.summary.titled_distinct);
}

// A book that cannot be loaded fails the reading when its turn comes: the
// books before it are counted, none after it. A stop ends the reading where
// it is asked for.
TEST(Learning, ReadingBooksOnSeveralThreadsStopsAtABadBookOrAStop) {
  const test::TempDir db;
  make_database(db, {});
  const WorkingText book = document({{"слово", "..A.."}, {"вэра", ".A.."}});
  constexpr std::size_t kBooks = 12, kBad = 5;
  {
    Learner learner;
    std::vector<std::size_t> counted;
    EXPECT_THROW(learner.read_all(
                     kBooks,
                     [&](std::size_t i) {
                       if (i == kBad) throw Error("File not found", "book5.txt");
                       return book;
                     },
                     {}, {}, [&](std::size_t i) { counted.push_back(i); }),
                 Error);
    EXPECT_EQ(counted, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  }
  {
    Learner learner;
    std::size_t seen = 0;
    LearnControl control;
    control.stop_requested = [&] { return seen >= 3; };
    EXPECT_FALSE(learner.read_all(
        kBooks, [&](std::size_t) { return book; }, {}, control, [&](std::size_t) { ++seen; }));
    EXPECT_EQ(seen, 3u) << "a book begun after the stop";
    // Two whole books and the first word of the third: the stop is also
    // asked between words.
    EXPECT_EQ(learner.learn(db.database()).summary.words_read, 5);
  }
}

// The guess base is learnt beside the other work, but the faults of the
// bases are told as when they were read one after another: the context
// base's first, then the guess base's, then the accent base's.
TEST(Learning, ABadBaseIsToldInTheOrderTheBasesAreRead) {
  struct Case {
    std::vector<const char*> bad;
    const char* told;
  };
  const Case cases[] = {
      {{"udbasen.txt"}, "udbasen.txt"},
      {{"guessbasen.txt"}, "guessbasen.txt"},
      {{"guessbasen.txt", "udbasen.txt"}, "guessbasen.txt"},
      {{"ctxbasen.txt", "guessbasen.txt", "udbasen.txt"}, "ctxbasen.txt"},
  };
  const WorkingText doc = document({{"слово", "..A.."}, {"мя", ".G"}, {"мя", ".A"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    const test::TempDir db;
    make_database(db, {});
    // An end-of-file byte inside a base hides the lines after it: every
    // reader refuses it.
    for (const char* name : c.bad) db.write(name, std::vector<std::string>{"слово 1 Acute\x1A", "мя 2 Acute"});
    try {
      learn({&doc}, db.database());
      ADD_FAILURE() << "learnt from a bad base";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.told), std::string::npos) << e.what();
    }
  }
}

// A titled word is typed spelt out, and the title lines decide its letters;
// its accent and iats are placed on the letters they leave, which are the
// letters the documents write it with. Its accent line has a key of its own,
// so that an untitled word of the same letters keeps its accent and the
// titled one its own (сн҃ꙋ, сыну, beside сну̀, to sleep).
TEST(Learning, TitledWordsGetTheAccentsAndIatsOfTheirWrittenLetters) {
  const test::TempDir db;
  make_database(db, {{"titbasen.txt", {"небес нбс 2 Irmologion SimplexTitled"}},
                     {"titbase2.txt",
                      {"богородиченъ бгородиченъ 2 Irmologion SimplexTitled", "сыну сну 2 Irmologion SimplexTitled"}}});
  const WorkingText doc = document({{"бгородиченъ", ".T....A....", 2},
                                    {"бгородиченъ", ".T......A.."},
                                    {"нбсэхъ", ".T.A.."},
                                    {"сну", ".T.", 2},
                                    {"сну", "..G"}});
  const Learnt learnt = learn({&doc}, db.database());
  EXPECT_EQ(learnt.summary.titled, 6);
  EXPECT_EQ(learnt.summary.titled_distinct, 3);  // бгородиченъ, нбсэхъ, сну
  EXPECT_EQ(learnt.summary.titled_learnt, 3);
  EXPECT_EQ(utf8_lines(learnt.bases[0]), (std::vector<std::string>{"сну 3 Grave", "бгородичен~ 7 Acute", "сну~ 1 none",
                                                                   "нбсех~ 4 Acute", "нбсэх~ 4 Acute"}));
  EXPECT_EQ(utf8_lines(learnt.bases[1]), (std::vector<std::string>{"бгородичен~ 0", "нбсех~ 4", "нбсэх~ 0"}));

  write_learnt(learnt, db.database());
  const Converted out = convert(db, "Богородичен небесех сыну сну");
  EXPECT_EQ(out.text, "Бгородиченъ нбсэхъ сну сну");
  EXPECT_EQ(out.faces, ".T....A......T.A....T....G");
}

// A titled word is a context neighbour under the word typed where the title
// lines of the database leave that word spelt out (мѧ̀ before the books'
// Ѻ҆ц҃а̀ is learnt as before отца), under its letters where they title it
// again (сн҃а).
TEST(Learning, ContextRecordsKeyATitledNeighbourAsTheConversionMeetsIt) {
  const test::TempDir db;
  make_database(db, {{"titbasen.txt", {"отца oтца 4 Irmologion Grave", "отц oц 2 Irmologion SimplexTitled"}},
                     {"titbase2.txt", {"сына сна 2 Irmologion SimplexTitled"}}});
  std::vector<DocWord> words;
  for (int i = 0; i < 4; ++i) words.insert(words.end(), {{"мя", ".G"}, {"Oца", "BTG"}, {"мя", ".G"}, {"сна", ".T."}});
  words.push_back({"мя", ".A", 20});
  const WorkingText doc = document(words);
  const Learnt learnt = learn({&doc}, db.database());
  const std::vector<std::string> lines = utf8_lines(learnt.bases[7]);
  for (const char* line : {"мя мя` 4 before отца", "мя мя` 4 before сна"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
        << line << " in " << ::testing::PrintToString(lines);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with(" оца"); }), 0);
}

// Where the title lines abbreviate a word that the documents spell out, a
// whole-word line appended after them meets the abbreviation and spells the
// word out again; but only where the documents spell it out more often than
// they write the abbreviation.
TEST(Learning, SpellsOutWhatTheTitleLinesAbbreviateWhereTheDocumentsMostlyDo) {
  const test::TempDir db;
  make_database(db, {{"titbasen.txt", {"молитв млтв 2 Irmologion SimplexTitled"}},
                     {"titbase2.txt", {"сына сна 2 Irmologion SimplexTitled"}}});
  const WorkingText doc =
      document({{"молитву", "...A...", 2}, {"млтву", ".T..."}, {"сына", ".A.."}, {"сна", ".T.", 2}});
  const Learnt learnt = learn({&doc}, db.database());
  EXPECT_EQ(utf8_lines(learnt.bases[6]), std::vector<std::string>{"млтву молитву 1 Irmologion"});
  EXPECT_EQ(learnt.summary.learnt, 1);
  EXPECT_EQ(learnt.summary.given_up, 1);  // сына

  write_learnt(learnt, db.database());
  const Converted out = convert(db, "Молитву сына");
  EXPECT_EQ(out.text, "Молитву сна");
  EXPECT_EQ(out.faces, "...A.....T.");
}

// A document of another usage of the abbreviations is learnt from, but the
// spell-out line is weighed on the other documents; on all of them only where
// the others hold the word neither way.
TEST(Learning, WeighsTheSpellOutLineOnTheDocumentsOfTheUsage) {
  struct Case {
    const char* name;
    std::vector<DocWord> usage, other;
    bool spelt_out;
  };
  const Case cases[] = {
      {"the usage titles it", {{"млтву", ".T...", 2}, {"молитву", "...A..."}}, {{"молитву", "...A...", 3}}, false},
      {"the usage spells it out", {{"млтву", ".T..."}, {"молитву", "...A...", 2}}, {{"млтву", ".T...", 3}}, true},
      {"only the other usage holds it", {{"сна", ".T."}}, {{"молитву", "...A...", 2}, {"млтву", ".T..."}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool apart : {false, true}) {
      SCOPED_TRACE(apart ? "other document apart" : "all documents alike");
      const test::TempDir db;
      make_database(db, {{"titbasen.txt", {"молитв млтв 2 Irmologion SimplexTitled"}}});
      const Learnt learnt = learn_beside(c.usage, c.other, apart, db.database());
      // Alike, the spelt-out form wins on the counts of both documents.
      int titled = 0, spelt = 0;
      for (const auto* words : {&c.usage, &c.other})
        for (const DocWord& w : *words) {
          if (std::string(w.letters) == "млтву") titled += w.times;
          if (std::string(w.letters) == "молитву") spelt += w.times;
        }
      const bool expected = apart ? c.spelt_out : spelt > titled;
      EXPECT_EQ(utf8_lines(learnt.bases[6]),
                expected ? std::vector<std::string>{"млтву молитву 1 Irmologion"} : std::vector<std::string>{});
    }
  }
}

// A titled word takes the shape the documents of the usage write it in,
// though another usage writes another more often: its accent (forms of the
// same letters) and its iat (трⷪ҇це beside трⷪ҇цѣ, both left as трце by the
// title line); counted over all documents where they are read alike.
TEST(Learning, TitledWordsTakeTheShapeOfTheUsage) {
  struct Case {
    const char* name;
    std::vector<DocWord> usage, other;
    const char* typed;
    Converted usage_shape, majority_shape;
  };
  const Case cases[] = {
      {"an accent",
       {{"бгородиченъ", ".T....A...."}},
       {{"бгородиченъ", ".T......A..", 3}},
       "богородичен",
       {"бгородиченъ", ".T....A...."},
       {"бгородиченъ", ".T......A.."}},
      {"an iat", {{"трце", ".T.."}}, {{"трцэ", ".T..", 3}}, "троице", {"трце", ".T.."}, {"трцэ", ".T.."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool apart : {false, true}) {
      SCOPED_TRACE(apart ? "other document apart" : "all documents alike");
      const test::TempDir db;
      make_database(db, {{"titbasen.txt", {"троиц трц 2 Irmologion SimplexTitled"}},
                         {"titbase2.txt", {"богородиченъ бгородиченъ 2 Irmologion SimplexTitled"}}});
      write_learnt(learn_beside(c.usage, c.other, apart, db.database()), db.database());
      const Converted out = convert(db, c.typed);
      const Converted& want = apart ? c.usage_shape : c.majority_shape;
      EXPECT_EQ(out.text, want.text);
      EXPECT_EQ(out.faces, want.faces);
    }
  }
}

// A titled word and an untitled one that the title lines leave with the same
// letters each keep their own iat: сн҃е (сыне) has none where снѣ (in sleep)
// has one, whichever is the commoner.
TEST(Learning, ATitledWordKeepsItsOwnIatBesideAnUntitledWordOfTheSameLetters) {
  for (const int untitled : {1, 3}) {
    SCOPED_TRACE(untitled == 1 ? "the titled word commoner" : "the untitled word commoner");
    const test::TempDir db;
    make_database(db, {{"titbasen.txt", {"сын сн 2 Irmologion SimplexTitled"}}});
    const WorkingText doc = document({{"снэ", "...", untitled}, {"сне", ".T.", 2}});
    write_learnt(learn({&doc}, db.database()), db.database());
    const Converted titled = convert(db, "сыне");
    EXPECT_EQ(titled.text, "сне");
    EXPECT_EQ(titled.faces, ".T.");
    EXPECT_EQ(convert(db, "сне").text, "снэ");
  }
}

// A whole-word line for an untitled word is keyed on its letters; where they
// are what the title lines leave of a titled word, the commoner keeps them.
TEST(Learning, AWholeWordLineTakesTheLettersATitledWordIsWrittenWithOnlyWhereItIsCommoner) {
  struct Case {
    const char* name;
    int untitled, titled;
    bool kept;
  };
  for (const Case& c :
       {Case{"the titled word commoner", 1, 3, false}, Case{"the untitled word commoner", 3, 1, true}}) {
    SCOPED_TRACE(c.name);
    const test::TempDir db;
    make_database(db, {{"titbasen.txt", {"свят ст 2 Irmologion SimplexTitled"}}});
    // ст (a rubric's стих, written without titla and hard sign) needs a
    // line to lose the hard sign typing gives it; ст҃ъ is свят.
    const WorkingText doc = document({{"ст", "..", c.untitled}, {"стъ", ".T.", c.titled}});
    const Learnt learnt = learn({&doc}, db.database());
    EXPECT_EQ(utf8_lines(learnt.bases[6]),
              c.kept ? std::vector<std::string>{"стъ ст 1 Irmologion"} : std::vector<std::string>{});
    write_learnt(learnt, db.database());
    const Converted out = convert(db, "свят");
    EXPECT_EQ(out.text, c.kept ? "ст" : "стъ");
    EXPECT_EQ(out.faces, c.kept ? ".." : ".T.");
  }
  // A letter numeral is written by the numeral step, not by a title line: є҆
  // keeps its line beside є҃ (5), however common.
  const test::TempDir db;
  make_database(db, {{"titbasen.txt", {"свят ст 2 Irmologion SimplexTitled"}}});
  const WorkingText doc = document({{"e", "B"}, {"e", "T", 3}});
  EXPECT_EQ(utf8_lines(learn({&doc}, db.database()).bases[6]), std::vector<std::string>{"е e 1 Irmologion Breathing"});
}

TEST(Learning, CountsWhatItReadAndWhatItLearnt) {
  const test::TempDir db;
  make_database(db, {{"udbasen.txt", {"слово 3 Acute"}}});
  const WorkingText doc =
      document({{"бгъ", ".T."}, {"12", ".."}, {"слово", "..A..", 2}, {"вэрэ", ".A.."}, {"t", "."}, {"языкъ", "B.A.."}});
  const LearnSummary s = learn({&doc}, db.database()).summary;
  EXPECT_EQ(s.words_read, 7);
  EXPECT_EQ(s.titled, 1);
  EXPECT_EQ(s.numerals, 1);
  EXPECT_EQ(s.distinct, 4);  // слово, вере, от, язык
  EXPECT_EQ(s.learnt, 3);
  EXPECT_EQ(s.by_letters, 2);    // слово, вере
  EXPECT_EQ(s.by_exception, 1);  // от
  EXPECT_EQ(s.settled, 1);       // слово
  EXPECT_EQ(s.given_up, 1);      // язык
  EXPECT_GE(s.check_rounds, 2);  // язык was tried both ways
}

// The check runs the passes with the settings the conversion will have: with
// omega for a word-initial о, an omikron can only come from a title line.
TEST(Learning, ChecksWithTheSettingsOfTheConversion) {
  const WorkingText doc = document({{"oнъ", "a.."}});
  for (const bool omikron : {true, false}) {
    SCOPED_TRACE(omikron ? "omikron" : "omega");
    const test::TempDir db;
    make_database(db, {});
    Settings settings;
    settings.omikron_placing = omikron;
    LearnControl control;
    control.settings = &settings;
    const Learnt learnt = learn({&doc}, db.database(), control);
    EXPECT_EQ(utf8_lines(learnt.bases[6]),
              omikron ? std::vector<std::string>{} : std::vector<std::string>{"онъ oнъ 1 Irmologion Breathing"});
    write_learnt(learnt, db.database());
    const Converted out = convert(db, "он", settings);
    EXPECT_EQ(out.text, "oнъ");
    EXPECT_EQ(out.faces, "a..");
  }
}

TEST(Learning, LearningTheSameDocumentAgainProposesNothing) {
  const test::TempDir db;
  make_database(db, {});
  const WorkingText doc = document({{"вэрэ", ".A.."},
                                    {"бwгw", ".A.."},
                                    {"сегw", "...A"},
                                    {"всего", "....A"},
                                    {"t", "."},
                                    {"над", "..E"},
                                    {"Eсть", "a..."},
                                    {"и", "B"}});
  const Learnt first = learn({&doc}, db.database());
  ASSERT_GT(first.line_count(), 0u);
  write_learnt(first, db.database());
  const Learnt again = learn({&doc}, db.database());
  EXPECT_EQ(again.line_count(), 0u);
  EXPECT_EQ(again.summary.learnt, first.summary.learnt);
  EXPECT_EQ(again.summary.settled, again.summary.learnt);
}

TEST(Learning, WritingAppendsAfterTheExistingLines) {
  const test::TempDir db;
  make_database(db, {{"udbasen.txt", {"аз 1 Acute"}}, {"titbase2.txt", {"гдь гдь 2 Irmologion SimplexTitled"}}});
  const WorkingText doc = document({{"слово", "..A.."}, {"t", "."}});
  write_learnt(learn({&doc}, db.database()), db.database());
  EXPECT_EQ(db.lines("udbasen.txt"), (std::vector<std::string>{"аз 1 Acute", "слово 3 Acute", "t 1 none"}));
  EXPECT_EQ(db.lines("titbase2.txt"),
            (std::vector<std::string>{"гдь гдь 2 Irmologion SimplexTitled", "отъ t 1 Irmologion"}));
}

TEST(Learning, WritingChecksEveryBaseBeforeTouchingAny) {
  const test::TempDir db;
  make_database(db, {});
  const WorkingText doc = document({{"слово", "..A.."}, {"t", "."}});
  const Learnt learnt = learn({&doc}, db.database());
  std::filesystem::remove(db.file("titbase2.txt"));
  const Error e = test::error_from([&] { write_learnt(learnt, db.database()); });
  EXPECT_EQ(e.message(), "File not found");
  EXPECT_EQ(e.path(), db.file("titbase2.txt"));
  EXPECT_EQ(db.read_raw("udbasen.txt"), "");
}

// Lines learnt are what the bases lacked when they were read: once another
// writer changed a base since (another learn of the same document appended
// its lines), writing them would add them twice. The write is refused with
// that base's path, and no base changes.
TEST(Learning, WritingRefusesLinesLearntFromBasesChangedSince) {
  const struct {
    const char* label;
    const char* base;
    std::function<void(const test::TempDir&)> change;
  } rows[] = {
      {"another learn appended", "udbasen.txt",
       [](const test::TempDir& db) { bases::append_lines(db.file("udbasen.txt"), {"\xF1\xEB\xEE\xE2\xEE 3 Acute"}); }},
      {"a base replaced by a sort, its size unchanged", "udbasen.txt",
       [](const test::TempDir& db) { write_file_atomically(db.file("udbasen.txt"), db.read_raw("udbasen.txt")); }},
      {"the context base made meanwhile", "ctxbasen.txt",
       [](const test::TempDir& db) { db.write("ctxbasen.txt", {"мя мя` 2"}); }},
  };
  for (const auto& r : rows) {
    const test::TempDir db;
    make_database(db, {});
    // всегѡ̀ twice and всего́ once: a word of two forms, which the context base learns.
    const WorkingText doc = document({{"слово", "..A.."}, {"всегw", "....G", 2}, {"всего", "....A"}});
    const Learnt learnt = learn({&doc}, db.database());
    ASSERT_GT(learnt.line_count(), 0u) << r.label;
    r.change(db);
    std::map<std::string, std::string> before;
    for (const std::string& name : db.names()) before[name] = db.read_raw(name);
    const Error e = test::error_from([&] { write_learnt(learnt, db.database()); }, r.label);
    EXPECT_EQ(e.path(), db.file(r.base)) << r.label;
    EXPECT_EQ(e.detail(), bases::kNothingAdded) << r.label;
    std::map<std::string, std::string> after;
    for (const std::string& name : db.names()) after[name] = db.read_raw(name);
    EXPECT_EQ(after, before) << r.label;
  }
}

TEST(Learning, FailsAsTheConversionWouldOnAMissingOrMalformedBase) {
  const WorkingText doc = document({{"бwгw", ".A.."}});
  {
    const test::TempDir db;
    make_database(db, {});
    std::filesystem::remove(db.file("iatbasen.txt"));
    const Error e = test::error_from([&] { learn({&doc}, db.database()); }, "missing base");
    EXPECT_EQ(e.message(), "File not found");
    EXPECT_EQ(e.path(), db.file("iatbasen.txt"));
  }
  {
    const test::TempDir db;
    make_database(db, {{"wbasen.txt", {"бог x"}}});  // the first line that matches the word
    const Error e = test::error_from([&] { learn({&doc}, db.database()); }, "malformed base");
    EXPECT_EQ(e.message(), "'x' is not a valid integer value");
    EXPECT_EQ(e.line(), 1);
  }
}

TEST(Learning, AStopRequestLeavesNothingToWrite) {
  const test::TempDir db;
  make_database(db, {});
  const WorkingText doc = document({{"слово", "..A.."}, {"вэрэ", ".A.."}});
  for (const int at : {1, 3}) {  // while reading; while checking
    SCOPED_TRACE(at);
    test::StopRequest stop(at);
    LearnControl control;
    control.stop_requested = stop.callback();
    const Learnt learnt = learn({&doc}, db.database(), control);
    EXPECT_TRUE(learnt.stopped);
    EXPECT_EQ(learnt.line_count(), 0u);
  }
}

TEST(Learning, ReportsReadingAndEveryRoundOfChecking) {
  const test::TempDir db;
  make_database(db, {});
  const WorkingText first = document({{"слово", "..A.."}});
  const WorkingText second = document({{"t", "."}});
  std::vector<long long> reading;
  std::vector<int> rounds;
  LearnControl control;
  control.progress = [&](LearnPhase phase, int round, long long done, long long total) {
    EXPECT_LE(done, total);
    if (phase == LearnPhase::Reading) {
      EXPECT_EQ(total, first.length() + second.length());
      reading.push_back(done);
    } else if (rounds.empty() || rounds.back() != round) {
      rounds.push_back(round);
    }
  };
  const Learnt learnt = learn({&first, &second}, db.database(), control);
  ASSERT_FALSE(reading.empty());
  EXPECT_TRUE(std::is_sorted(reading.begin(), reading.end()));
  EXPECT_EQ(reading.back(), first.length() + second.length());
  std::vector<int> expected(static_cast<std::size_t>(learnt.summary.check_rounds));
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(rounds, expected);
}
