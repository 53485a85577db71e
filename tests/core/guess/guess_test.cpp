#include "rubrikon/guess/guess_base.h"

#include <gtest/gtest.h>

#include "bases/base_image.h"
#include "core/support/fixtures.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/guess/guess_stage.h"
#include "rubrikon/maintenance/link_bases.h"
#include "rubrikon/maintenance/sort_bases.h"

using namespace rubrikon;
using namespace rubrikon::guess;
using rubrikon::cp1251::operator""_cp;
using rubrikon::test::face_map;
using rubrikon::test::make_text;
using rubrikon::test::TempDir;
using rubrikon::test::utf8_of;

namespace {

// A word of the corpus: its written letters (UTF-8, the fonts' codes) with a
// face letter per letter (test::kFaceLetters: A acute, G grave, a
// breathing with acute, B breathing).
struct Written {
  const char* letters;
  const char* faces;
};

Sample sample(const Written& w) {
  const std::string bytes = cp1251::from_utf8(w.letters);
  std::vector<std::string> faces;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    faces.push_back(test::face_of_letter(i < std::string_view(w.faces).size() ? w.faces[i] : '.'));
  const auto s = sample_of(bytes, faces);
  EXPECT_TRUE(s.has_value()) << w.letters;
  return s.value_or(Sample{});
}

// The guess as the fonts' codes with a mark after the accented letter.
std::string shown(const std::optional<Guess>& g) {
  if (!g) return "(none)";
  std::string out;
  for (std::size_t i = 0; i < g->letters.size(); ++i) {
    out += g->letters[i];
    if (static_cast<int>(i) == g->accent) out += g->type == "Grave" ? "`" : g->type == "Circumflex" ? "^" : "'";
  }
  return cp1251::to_utf8(out);
}

const Written kCorpus[] = {
    {"писанiе", "...A..."}, {"знанiе", "..A..."},   {"дыханiе", "...A..."},
    {"гнэвъ", "..A."},      {"гнэвенъ", "..A...."}, {"прогнэвалъ", "......A..."},
    {"богwмъ", ".A...."},   {"рабwмъ", ".A...."},   {"домомъ", ".A...."},
    {"ходи", "...G"},       {"носи", "...G"},       {"давiдъ", "...A.."},
    {"силенъ", ".A...."},   {"тихъ", ".A.."},       {"лисъ", ".A.."},
};

}  // namespace

// What learning keeps is what it would guess without it: each record only
// where it changes what a shorter ending or a narrower window gives, and the
// guesses from the lines read back are the guesses of every count. An
// ending decides the accent (-анiе on its а, a final и grave), a window of
// letters the iat of a root, the omega of an ending, the decimal i of a
// name.
TEST(GuessBase, RecordsReadBackGiveTheGuessesOfAllTheCounts) {
  GuessModel learnt;
  for (const Written& w : kCorpus) learnt.learn(sample(w));
  const std::vector<std::string> lines = learnt.lines();
  TempDir db;
  db.write_raw("guessbasen.txt", [&] {
    std::string data;
    for (const auto& l : lines) data += l + "\r\n";
    return data;
  }());
  const GuessModel read = read_guess_base(db.file("guessbasen.txt"));
  struct Row {
    const char* word;
    const char* want;
  };
  const Row rows[] = {
      {"пахание", "паха'нiе"}, {"гневлив", "гнэвли'в"}, {"ломом", "ло'мом"},
      {"клади", "клади`"},     {"давидов", "давiдо'в"}, {"писание", "писа'нiе"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.word);
    EXPECT_EQ(shown(learnt.guess(cp1251::from_utf8(r.word))), r.want);
    EXPECT_EQ(shown(read.guess(cp1251::from_utf8(r.word))), r.want);
  }
  // Learning again over a base that holds the records proposes none.
  EXPECT_TRUE(learnt.lines(&read).empty());
}

// Every record is checked as it is read; a bad one names the file and line.
TEST(GuessBase, ABadLineNamesItsFileAndLine) {
  const char* bad[] = {
      "a -ами 3 Acute 5",    // a field missing
      "a -ами x Acute 5 6",  // a place that is no number
      "a ами 3 Acute 5 6",   // an ending without its hyphen
      "a -ами 3 Sharp 5 6",  // no such accent
      "a -ами 0 Acute 5 6",  // an accent without a place
      "a -а 1 Acute 7 6",    // more words agree than there are
      "l гнев 3 w 1 1",      // an omega for an е
      "l гнев 9 э 1 1",      // an offset beyond the window
      "l гнав 3 a 1 1",      // а has no other written form
      "q -а 1 Acute 1 1",    // no such record
      "a  3 Acute 1 1",      // an empty field
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    TempDir db;
    db.write("guessbasen.txt", {"a - 2 Acute 3 5", line});
    const Error e = test::error_from([&] { read_guess_base(db.file("guessbasen.txt")); });
    EXPECT_EQ(e.path(), db.file("guessbasen.txt"));
    EXPECT_EQ(e.line(), 2);
  }
  TempDir empty;
  EXPECT_TRUE(read_guess_base(empty.file("guessbasen.txt")).empty());
}

namespace {

// A database whose accent base knows муж and whose guess base says: the
// accent on the second letter from the end, ѣ in гнев, о after в.
void guess_database(const TempDir& db) {
  db.write("udbasen.txt", {"муж 2 Acute"});
  db.write("iatbasen.txt", {});
  db.write("guessbasen.txt", {"a - 2 Acute 3 5", "l гнев 3 э 2 2", "l во 2 о 2 2"});
  db.write("prom.txt", {"гневлив 1", "гневен 13"});
  db.write("prom2.txt", {"гневлив 1", "гневен 13", "древле 20"});
}

}  // namespace

// The stage guesses only the words no base knows; it writes their letters
// and accent, keeps them in prom.txt as they now stand for the manual stage
// to offer, and takes them out of prom2.txt. A word that already carries an
// accent (an earlier run) keeps its letters but for an omega the letter
// bases wrote again where the guess says о; the setting turns the guess off.
TEST(GuessStage, GuessesTheWordsNoBaseKnows) {
  struct Row {
    const char* text;
    const char* faces;
    bool on;
    const char* letters;
    const char* faces_after;
    std::vector<std::string> prom, prom2;
  };
  const Row rows[] = {
      {"гневлив муж гневен.",
       ".........A.........",
       true,
       "гнэвлив муж гнэвен.",
       ".....A...A......A..",
       {"гнэвлив 1", "гнэвен 13"},
       {"древле 20"}},
      // гневлив already accented (an earlier run): left, still offered.
      {"гневлив муж гневен.",
       "..A......A.........",
       true,
       "гневлив муж гнэвен.",
       "..A......A......A..",
       {"гневлив 1", "гнэвен 13"},
       {"древле 20"}},
      {"гнэвwмъ муж гневен.",
       "..A......A.........",
       true,
       "гнэвомъ муж гнэвен.",
       "..A......A......A..",
       {"гнэвом 1", "гнэвен 13"},
       {"древле 20"}},
      {"гневлив муж гневен.",
       ".........A.........",
       false,
       "гневлив муж гневен.",
       ".........A.........",
       {"гневлив 1", "гневен 13"},
       {"гневлив 1", "гневен 13", "древле 20"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.faces) + (r.on ? " on" : " off"));
    TempDir db;
    guess_database(db);
    Settings settings;
    settings.guess_unknown = r.on;
    PassContext ctx = test::context_for(db);
    ctx.settings = &settings;
    WorkingText t = make_text(r.text, r.faces);
    GuessStats stats;
    guess_unknown(t, ctx, &stats);
    EXPECT_EQ(utf8_of(t), r.letters);
    EXPECT_EQ(face_map(t), r.faces_after);
    EXPECT_EQ(db.lines("prom.txt"), r.prom);
    EXPECT_EQ(db.lines("prom2.txt"), r.prom2);
    if (!r.on) {
      EXPECT_EQ(stats.guessed, 0);
      continue;
    }
    // What backs each guess: 3 of 5 words with the ending, 2 of 2 with the
    // window; the review reads the least sure share.
    ASSERT_FALSE(stats.words.empty());
    const GuessedWord& last = stats.words.back();
    EXPECT_EQ(last.start, 13);
    EXPECT_EQ(last.accent_agree, 3);
    EXPECT_EQ(last.accent_of, 5);
    EXPECT_EQ(last.letter_agree, 2);
    EXPECT_EQ(last.letter_of, 2);
    bool noted = false;
    for (const review::Note& n : t.notes())
      if (n.start == 13 && n.reason == review::Reason::guessed) noted = n.value > 0.59f && n.value < 0.61f;
    EXPECT_TRUE(noted);
  }
}

// Link bases adds the guess base's lines the database lacks (making the base
// when it has none), and Sort bases takes out its duplicates, as with the
// other bases.
TEST(GuessStage, SortAndLinkTreatTheGuessBaseAsTheOthers) {
  TempDir db, other;
  for (const char* name : {"udbasen.txt", "iatbasen.txt", "fbasen.txt", "vbasen.txt", "wbasen.txt", "sbasen.txt",
                           "titbasen.txt", "titbase2.txt"})
    db.write(name, {});
  other.write("guessbasen.txt", {"a - 2 Acute 3 5", "l гнев 3 э 2 2"});
  Settings settings;
  const std::string linked = maintenance::link_bases(other.path(), db.database(), settings);
  EXPECT_NE(linked.find("guessbasen.txt  linked 2 records"), std::string::npos) << linked;
  EXPECT_EQ(db.lines("guessbasen.txt"), (std::vector<std::string>{"a - 2 Acute 3 5", "l гнев 3 э 2 2"}));
  db.write("guessbasen.txt", {"a - 2 Acute 3 5", "l гнев 3 э 2 2", "A - 2 ACUTE 3 5"});
  const std::string sorted = maintenance::sort_bases(db.database(), settings);
  EXPECT_NE(sorted.find("guessbasen.txt 1 records deleted"), std::string::npos) << sorted;
  EXPECT_EQ(db.lines("guessbasen.txt"), (std::vector<std::string>{"a - 2 Acute 3 5", "l гнев 3 э 2 2"}));
}

// A word that shares all but its last one to three letters with words of the
// accent base takes the accent they give that stem, counted from the start:
// the commonest letter among the words accented within it, ѿ standing for
// от. The ending decides where the stem is shorter than that, where the
// stem's words are all accented beyond it, and where the stem's letter is
// no vowel of the word.
TEST(GuessBase, AWordOfAKnownStemTakesTheStemsAccent) {
  TempDir db;
  db.write("udbasen.txt",
           {"восхитиша 5 Acute", "восхитихом 5 Acute", "tпадет 3 Acute", "словеса 7 Acute", "молитва 4 Acute",
            "молитвы 4 Acute", "молитвен 2 Acute", "млтва~ 2 Acute", "хвала 3 none", "благо 3 Circumflex"});
  const StemIndex stems = read_stem_index(db.file("udbasen.txt"));
  GuessModel model;
  model.add_accent("-", 2, "Acute", 3, 5);
  struct Row {
    const char* word;
    const char* with_stems;
    std::int64_t agree, of;  // the support of the accent; 3 of 5 from the ending
  };
  const Row rows[] = {
      {"восхитисте", "восхи'тисте", 2, 2},
      {"отпадаю", "отпа'даю", 1, 1},
      {"tпадаю", "tпа'даю", 1, 1},  // the word's own ѿ stands for от too
      {"молитвою", "моли'твою", 2, 3},
      {"благом", "бла'гом", 1, 1},                  // within the word, an acute for the stem's circumflex
      {"восхитительный", "восхитительны'й", 3, 5},  // four letters beyond the stem
      {"словесем", "словесе'м", 3, 5},              // словеса is accented beyond словес
      {"хвалам", "хвала'м", 3, 5},                  // no accent in the base
      {"млтвою", "млтво'ю", 3, 5},                  // a titled line is no stem
  };
  // The index as the compiled image keeps it answers the same; one cut short
  // or out of order is refused.
  const std::string saved = stems.save();
  const std::optional<StemIndex> loaded = StemIndex::load(saved);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_FALSE(StemIndex::load(saved.substr(0, saved.size() - 3)).has_value());
  for (const StemIndex* index : {&stems, &*loaded})
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.word) + (index == &stems ? "" : ", from the image"));
      const std::optional<Guess> g = model.guess(cp1251::from_utf8(r.word), index);
      EXPECT_EQ(shown(g), r.with_stems);
      ASSERT_TRUE(g.has_value());
      EXPECT_EQ(g->accent_support.agree, r.agree);
      EXPECT_EQ(g->accent_support.of, r.of);
    }
  TempDir none;
  EXPECT_TRUE(read_stem_index(none.file("udbasen.txt")).empty());
  // Nor is one holding a word accented beyond its letters (its entry: 8
  // bytes of head, 4 of offset, its size, then its accent), or with two
  // words out of order.
  std::string damaged = saved;
  damaged[saved.size() - 24 + 13] = static_cast<char>(200);
  EXPECT_FALSE(StemIndex::load(damaged).has_value());
  damaged = saved;
  std::swap_ranges(damaged.end() - 48, damaged.end() - 24, damaged.end() - 24);
  EXPECT_FALSE(StemIndex::load(damaged).has_value());
}

// A second process takes the stems from the compiled image of the bases
// while the accent base is unchanged, and builds them again once it changes.
TEST(GuessStage, TheStemsAreKeptInTheCompiledImage) {
  TempDir dir;
  dir.write("udbasen.txt", {"восхитиша 5 Acute"});
  {
    Database first(dir.path());
    EXPECT_FALSE(stem_index(first)->empty());
  }
  {
    Database second(dir.path());
    const std::uint64_t loads = second.image()->loads();
    const auto index = stem_index(second);
    EXPECT_EQ(second.image()->loads(), loads + 1);
    ASSERT_TRUE(index->find(cp1251::from_utf8("восхитисте")).has_value());
    EXPECT_EQ(index->find(cp1251::from_utf8("восхитисте"))->accent, 4);
  }
  dir.write("udbasen.txt", {"восхитиша 9 Acute"});
  Database third(dir.path());
  const std::uint64_t loads = third.image()->loads();
  const auto index = stem_index(third);
  EXPECT_EQ(third.image()->loads(), loads);
  EXPECT_FALSE(index->find(cp1251::from_utf8("восхитисте")).has_value());  // accented beyond восхити
}

// Of the stem's letters, the guess takes the first where its words write ѻ
// or ѡ, and о where the windows wrote ѡ; the windows' other letters stay,
// and a stem whose words are not written letter for letter (ѿ) gives none.
TEST(GuessBase, AWordOfAKnownStemTakesItsFirstLetterAndItsO) {
  TempDir db;
  db.write("udbasen.txt", {"oбнови 6 Acute", "домов 2 Acute", "tпадет 3 Acute", "wдэя 3 Acute"});
  const StemIndex stems = read_stem_index(db.file("udbasen.txt"));
  GuessModel model;
  model.add_accent("-", 2, "Acute", 3, 5);
  model.add_letter(cp1251::from_utf8("о"), 1, 'w', 3, 4);  // the windows write every о as ѡ
  struct Row {
    const char* word;
    const char* with_stems;
    bool first_from_stem;
  };
  const Row rows[] = {
      {"обновиша", "oбнови'ша", true},  // ѻ over the windows' ѡ, and о
      {"домом", "до'мом", false},       // о within the stem, ѡ beyond it
      {"домами", "до'мами", false},
      {"отпадаю", "wтпа'даю", false},  // the windows' ѡ: ѿпадет is not letter for letter
      {"одеяние", "wде'яние", true},   // the stem's ѡ; its е as the windows leave it
  };
  // The same from the index as the compiled image keeps it.
  const std::optional<StemIndex> loaded = StemIndex::load(stems.save());
  ASSERT_TRUE(loaded.has_value());
  for (const StemIndex* index : {&stems, &*loaded})
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.word) + (index == &stems ? "" : ", from the image"));
      const std::optional<Guess> g = model.guess(cp1251::from_utf8(r.word), index);
      EXPECT_EQ(shown(g), r.with_stems);
      ASSERT_TRUE(g.has_value());
      EXPECT_EQ(g->first_from_stem, r.first_from_stem);
    }
}

// In the stage the stems are those of the database's accent base as it now
// stands: a line added to it moves the accent of the next text's word.
TEST(GuessStage, TheStemsFollowTheAccentBase) {
  TempDir db;
  guess_database(db);
  PassContext ctx = test::context_for(db);
  auto guessed = [&] {
    WorkingText t = make_text("мужем.", "......");
    guess_unknown(t, ctx, nullptr);
    return face_map(t);
  };
  EXPECT_EQ(guessed(), ".A....");  // муж
  db.write("udbasen.txt", {"муж 2 Acute", "муже 4 Acute"});
  EXPECT_EQ(guessed(), "...A..");
  // The first letter as the passes wrote it (ѻ) gives way to the ѡ of the
  // stem's words, its breathing kept.
  db.write("udbasen.txt", {"wбнови 6 Acute"});
  WorkingText t = make_text("Oбновиша.", "B........");
  guess_unknown(t, ctx, nullptr);
  EXPECT_EQ(utf8_of(t), "Wбновиша.");
  EXPECT_EQ(face_map(t), "B....A...");
}
