#include "rubrikon/context/context_base.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <thread>

#include "core/support/fixtures.h"
#include "rubrikon/context/context_stage.h"
#include "rubrikon/context/spelt_out.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/maintenance/link_bases.h"
#include "rubrikon/maintenance/sort_bases.h"

using namespace rubrikon;
using namespace rubrikon::context;
using rubrikon::cp1251::operator""_cp;
using rubrikon::test::face_map;
using rubrikon::test::make_text;
using rubrikon::test::TempDir;
using rubrikon::test::utf8_of;

namespace {

// The neighbours of every word: a blank joins two words, the first other
// character stands between them, a line end is the paragraph's edge (for
// the word after it, even behind a stop).
TEST(ContextWords, NeighboursAreWordsPunctuationAndEdges) {
  const WorkingText t = make_text("Спаси мя, Боже (мя)\r\nИ мя");
  std::vector<std::string> seen;
  for (const Occurrence& o : occurrences(t))
    seen.push_back(cp1251::to_utf8(o.prev + "<" + o.word + ">" + o.next) + " " + std::to_string(o.paragraph));
  EXPECT_EQ(seen, (std::vector<std::string>{"$<спаси>мя 0", "спаси<мя>, 0", ",<боже>( 0", "(<мя>) 0", "$<и>мя 1",
                                            "и<мя>$ 1"}));
}

// The neighbours beyond: past a word its own neighbour on that side, past a
// punctuation mark the word beyond it, nothing past a paragraph's edge.
TEST(ContextWords, SecondNeighboursLookPastTheFirst) {
  const WorkingText t = make_text("Спаси мя, Боже (мя)\r\nИ мя");
  std::vector<std::string> seen;
  for (const Occurrence& o : occurrences(t))
    seen.push_back(cp1251::to_utf8(o.prev2 + "|" + o.prev + "<" + o.word + ">" + o.next + "|" + o.next2));
  EXPECT_EQ(seen, (std::vector<std::string>{"|$<спаси>мя|,", "$|спаси<мя>,|боже", "мя|,<боже>(|мя", "боже|(<мя>)|$",
                                            "|$<и>мя|$", "$|и<мя>$|"}));
}

// The context model's map against std::map over keys that share their
// beginnings and ends and keys that differ in one byte: every key added is
// found with its value, no other is, an entry added twice stays the first,
// and the entries come in the order they were added.
TEST(ContextStringMap, FindsWhatWasAddedAndNothingElse) {
  StringMap<int> map;
  std::map<std::string, int> model;
  std::vector<std::string> order;
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::string key = std::to_string(rng() % 6000);
    if (i % 3 == 0) key = "-" + key;
    if (i % 5 == 0) key += " пара";
    const auto [it, added] = map.try_emplace(key, i);
    const bool model_added = model.emplace(key, i).second;
    ASSERT_EQ(added, model_added) << key;
    if (added) order.push_back(key);
    EXPECT_EQ(it->second, model.at(key)) << key;
  }
  ASSERT_EQ(map.size(), model.size());
  for (const auto& [key, value] : model) {
    const auto it = map.find(key);
    ASSERT_NE(it, map.end()) << key;
    EXPECT_EQ(it->second, value);
    EXPECT_EQ(map.find(key + "x"), map.end()) << key;
    EXPECT_EQ(map.count(key.substr(1)), model.count(key.substr(1))) << key;
  }
  EXPECT_EQ(map.find(""), map.end());
  std::size_t k = 0;
  for (const auto& [key, value] : map) EXPECT_EQ(key, order[k++]);
  map[""] += 5;
  EXPECT_EQ(map.at(""), 5);
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.find("1"), map.end());
}

// The key is the modern-letter form, the form keeps letters and marks, a
// titled word or one with digits has no form.
TEST(ContextWords, KeysAndForms) {
  const WorkingText t = make_text("zкw Оу 12 гдь", "A.G.cB...TT.");
  const std::vector<Occurrence> o = occurrences(t);
  ASSERT_EQ(o.size(), 4u);
  EXPECT_EQ(cp1251::to_utf8(o[0].word), "яко");
  EXPECT_EQ(cp1251::to_utf8(o[0].form), "z'кw`");
  EXPECT_EQ(cp1251::to_utf8(o[1].word), "оу");
  EXPECT_EQ(cp1251::to_utf8(o[1].form), "о)^у)");
  EXPECT_EQ(o[2].form, "");
  EXPECT_EQ(o[3].form, "");
}

struct BadLine {
  const char* name;
  const char* line;  // UTF-8
  const char* says;  // part of the message
};

void PrintTo(const BadLine& b, std::ostream* os) { *os << b.name; }

class ContextBaseBadLine : public ::testing::TestWithParam<BadLine> {};

// Every bad line names the file and its line; the good line before it
// does not hide it.
TEST_P(ContextBaseBadLine, IsReportedWithFileAndLine) {
  TempDir db;
  db.write("ctxbasen.txt", {"мя мя` 2", GetParam().line});
  const Error e = test::error_from([&] { read_context_base(db.file("ctxbasen.txt")); });
  EXPECT_EQ(e.path(), db.file("ctxbasen.txt"));
  EXPECT_EQ(e.line(), 2);
  EXPECT_NE(e.message().find(GetParam().says), std::string::npos) << e.message();
}

INSTANTIATE_TEST_SUITE_P(Lines, ContextBaseBadLine,
                         ::testing::Values(BadLine{"TooFewFields", "мя мя`", "expected WORD FORM COUNT"},
                                           BadLine{"FourFields", "мя мя` 2 after", "expected WORD FORM COUNT"},
                                           BadLine{"SevenFields", "мя мя` 2 after и и и", "expected WORD FORM COUNT"},
                                           BadLine{"PairWithEmptyField", "мя мя` 2 after и ", "an empty field"},
                                           BadLine{"DoubleBlank", "мя  мя` 2 before", "an empty field"},
                                           BadLine{"CountNotANumber", "мя мя` два", "not a valid integer"},
                                           BadLine{"CountZero", "мя мя` 0", "positive"},
                                           BadLine{"UnknownSide", "мя мя` 2 beside и", "after or before"},
                                           BadLine{"MarkFirst", "мя `мя 2", "mark"},
                                           BadLine{"UnknownMark", "мя мя`' 2", "mark"},
                                           BadLine{"FormOfAnotherWord", "мя ме` 2", "not a form of the word"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Records that would be read as other records: a last line cut short (its
// count or neighbour cut with it) and control characters inside. A line is
// quoted in UTF-8 and cut to a short excerpt, however long it is.
TEST(ContextBase, DamagedRecordsAreRefusedAndQuotedShort) {
  const std::string good = "мя мя` 2\r\n"_cp;
  const struct {
    const char* label;
    std::string bytes;  // after the good line
    int line;
    const char* says;  // UTF-8
  } rows[] = {
      {"cut in the middle", "мя мя` 12 after и"_cp.substr(0, 12), 2, "cut short"},
      {"a NUL inside", "мя мя` 2 after "_cp + std::string("\0\0", 2) + "\r\n", 2, "after \\x00\\x00'"},
      {"a NUL after the record", "мя мя` 2"_cp + std::string(1, '\0') + "\r\n", 2, "a control character inside"},
      {"a quoted line is UTF-8", "мя мя` 0\r\n"_cp, 2, "'мя мя` 0'"},
      {"a long line is cut", "мя "_cp + std::string(100000, '\xE0') + " 1\r\n", 2, "... (100005 bytes)"},
  };
  for (const auto& r : rows) {
    TempDir db;
    db.write_raw("ctxbasen.txt", good + r.bytes);
    const Error e = test::error_from([&] { read_context_base(db.file("ctxbasen.txt")); }, r.label);
    EXPECT_EQ(e.path(), db.file("ctxbasen.txt")) << r.label;
    EXPECT_EQ(e.line(), r.line) << r.label;
    EXPECT_NE(e.message().find(r.says), std::string::npos) << r.label << ": " << e.message();
    EXPECT_LT(e.message().size(), 400u) << r.label;
  }
}

TEST(ContextBase, MissingFileIsEmpty) {
  TempDir db;
  EXPECT_TRUE(read_context_base(db.file("ctxbasen.txt")).empty());
}

// Lines of one word, form and neighbour add up, whatever their case, so a
// line added by hand outweighs the learnt ones; a form known only beside a
// neighbour counts as seen there.
TEST(ContextBase, RecordsAddUpAndHandLinesCount) {
  TempDir db;
  db.write("ctxbasen.txt", {"мя мя 50", "мя мя` 10", "мя мя 3 before боже", "мя мя` 20 before боже",
                            "МЯ МЯ` 20 BEFORE БОЖЕ", "тя тя` 4 after и"});
  const ContextModel m = read_context_base(db.file("ctxbasen.txt"));
  ASSERT_NE(m.choose("мя"_cp, "и"_cp, "боже"_cp), nullptr);
  EXPECT_EQ(*m.choose("мя"_cp, "и"_cp, "боже"_cp), "мя`"_cp);
  // No record of either neighbour: the commonest form; a word the base
  // does not list: nothing.
  ASSERT_NE(m.choose("мя"_cp, "и"_cp, "."_cp), nullptr);
  EXPECT_EQ(*m.choose("мя"_cp, "и"_cp, "."_cp), "мя"_cp);
  EXPECT_EQ(m.choose("тебе"_cp, "и"_cp, "."_cp), nullptr);
  EXPECT_EQ(m.count_of("мя"_cp, "мя`"_cp), 40);
  EXPECT_EQ(m.count_of("тя"_cp, "тя`"_cp), 4);
}

// What is learnt from a text and written as lines reads back into the same
// choices.
TEST(ContextBase, LearntLinesReadBackToTheSameChoices) {
  // мѧ̀ before a word, мѧ́ before a stop; спаси always the same.
  std::string sentences, faces;
  for (int i = 0; i < 10; ++i) {
    sentences += "спаси мя боже. спаси мя. ";
    faces += "..A....G..A......A....A..";
  }
  const WorkingText t = make_text(sentences, faces);
  ContextModel learnt;
  learnt.learn(occurrences(t));
  TempDir db;
  std::vector<std::string> utf8;
  for (const auto& l : learnt.lines()) utf8.push_back(cp1251::to_utf8(l));
  db.write("ctxbasen.txt", utf8);
  EXPECT_EQ(std::count_if(utf8.begin(), utf8.end(), [](const auto& l) { return l.rfind("спаси", 0) == 0; }), 0)
      << "a word of one form needs no line";
  const ContextModel m = read_context_base(db.file("ctxbasen.txt"));
  // Learning the same text again, over what the base holds, adds nothing.
  EXPECT_EQ(learnt.lines(1, 0, &m), std::vector<std::string>{});
  ASSERT_NE(m.choose("мя"_cp, "спаси"_cp, "боже"_cp), nullptr);
  EXPECT_EQ(*m.choose("мя"_cp, "спаси"_cp, "боже"_cp), "мя`"_cp);
  ASSERT_NE(m.choose("мя"_cp, "спаси"_cp, "."_cp), nullptr);
  EXPECT_EQ(*m.choose("мя"_cp, "спаси"_cp, "."_cp), "мя'"_cp);
}

// A word neighbour is also counted under its ending (-END, its last three
// letters), and an ending seen often enough beside the word judges a
// neighbour the base has no record of, if it speaks clearly; the ending's
// records do not add to the form's own count.
TEST(ContextBase, EndingsJudgeNeighboursWithoutRecords) {
  // его̀ after a noun (-ние), є҆гѡ̀ after a verb (-шет, -ижу); є҆гѡ̀ is the
  // commoner.
  ContextModel learnt;
  for (int i = 0; i < 20; ++i) learnt.learn(occurrences(make_text("видение его, ", "...A......G")));
  for (int i = 0; i < 30; ++i) learnt.learn(occurrences(make_text("вижу eгw, ", ".A...B.G")));
  for (const char* verb : {"пишет", "машет", "пишет", "пляшет"}) {
    const std::string phrase = std::string(verb) + " eгw. ";
    learnt.learn(occurrences(make_text(phrase, std::string(std::strlen(verb) / 2, '.') + ".B.G")));
  }
  learnt.finish();
  EXPECT_EQ(learnt.count_of("его"_cp, "его`"_cp), 20);
  EXPECT_EQ(learnt.count_of("его"_cp, "e)гw`"_cp), 34) << "the endings' records add nothing to the forms' counts";
  const std::vector<std::string> lines = learnt.lines();
  for (const char* line : {"его его` 20 after -ние", "его e)гw` 4 after -шет", "его e)гw` 30 after -ижу"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), cp1251::from_utf8(line)), lines.end()) << line;

  struct Case {
    const char* prev;
    const char* want;
  };
  // Never seen before его: писание (-ние), колышет (-шет), бысть (no
  // ending on record: the commonest).
  for (const Case& c :
       {Case{"писание", "его`"}, Case{"видение", "его`"}, Case{"колышет", "e)гw`"}, Case{"бысть", "e)гw`"}}) {
    SCOPED_TRACE(c.prev);
    const std::string* got = learnt.choose("его"_cp, cp1251::from_utf8(c.prev), "и"_cp);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(cp1251::to_utf8(*got), c.want);
  }
  // An ending seen fewer than 3 times beside the word is not used.
  TempDir db;
  db.write("ctxbasen.txt", {"его его` 50", "его e)гw` 10", "его e)гw` 2 after -шет", "его e)гw` 3 after -чет"});
  const ContextModel few = read_context_base(db.file("ctxbasen.txt"));
  EXPECT_EQ(cp1251::to_utf8(*few.choose("его"_cp, "колышет"_cp, "и"_cp)), "его`");
  EXPECT_EQ(cp1251::to_utf8(*few.choose("его"_cp, "течет"_cp, "и"_cp)), "e)гw`");
  EXPECT_EQ(few.count_of("его"_cp, "e)гw`"_cp), 10);
  // An ending alone must speak more clearly than a neighbour's own record:
  // the same counts move течет, which has its own, and not печет.
  db.write("ctxbasen.txt", {"его его` 10", "его e)гw` 5", "его e)гw` 3 after -чет", "его e)гw` 3 after течет"});
  const ContextModel own = read_context_base(db.file("ctxbasen.txt"));
  EXPECT_EQ(cp1251::to_utf8(*own.choose("его"_cp, "течет"_cp, "и"_cp)), "e)гw`");
  EXPECT_EQ(cp1251::to_utf8(*own.choose("его"_cp, "печет"_cp, "и"_cp)), "его`");
}

// The stops share a class: a stop never seen after the word is judged by
// the others; a comma is not one of them.
TEST(ContextBase, StopsShareAClass) {
  TempDir db;
  db.write("ctxbasen.txt", {"мя мя` 40", "мя мя' 10", "мя мя' 4 before .", "мя мя' 3 before ;", "мя мя' 7 before -.",
                            "мя мя` 30 before -ние"});
  const ContextModel m = read_context_base(db.file("ctxbasen.txt"));
  struct Case {
    const char* next;
    const char* want;
  };
  for (const Case& c : {Case{"!", "мя'"}, Case{"?", "мя'"}, Case{".", "мя'"}, Case{",", "мя`"}, Case{"$", "мя`"}}) {
    SCOPED_TRACE(c.next);
    const std::string* got = m.choose("мя"_cp, "спаси"_cp, cp1251::from_utf8(c.next));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(cp1251::to_utf8(*got), c.want);
  }
}

// A pair of neighbours, in text order, refines what its nearer neighbour
// says: it overrules a single neighbour that leans the other way, only in
// its own order and on its own side; without it the single neighbour
// decides.
TEST(ContextBase, NeighbourPairsRefineTheNearerNeighbour) {
  TempDir db;
  db.write("ctxbasen.txt", {"тебе тебе` 60", "тебе тебэ` 40", "тебе тебе` 20 after и", "тебе тебэ` 15 after и",
                            "тебе тебэ` 10 after воспою и", "тебе тебе` 20 before ,", "тебе тебэ` 15 before ,",
                            "тебе тебэ` 10 before , господи"});
  const ContextModel m = read_context_base(db.file("ctxbasen.txt"));
  struct Case {
    const char *prev2, *prev, *next, *next2, *want;
  };
  for (const Case& c : {Case{"воспою", "и", "ныне", "", "тебэ`"}, Case{"спаси", "и", "ныне", "", "тебе`"},
                        Case{"", "и", "ныне", "", "тебе`"}, Case{"и", "воспою", "ныне", "", "тебе`"},
                        Case{"", "", ",", "господи", "тебэ`"}, Case{"", "", ",", "боже", "тебе`"},
                        Case{"", "воспою", "и", "", "тебе`"}}) {
    SCOPED_TRACE(std::string(c.prev2) + " " + c.prev + " _ " + c.next + " " + c.next2);
    const std::string* got = m.choose("тебе"_cp, cp1251::from_utf8(c.prev), cp1251::from_utf8(c.next), Rule::NaiveBayes,
                                      0, cp1251::from_utf8(c.prev2), cp1251::from_utf8(c.next2));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(cp1251::to_utf8(*got), c.want);
  }
  // A pair's records weigh nothing in the form's own count.
  EXPECT_EQ(m.count_of("тебе"_cp, "тебэ`"_cp), 40);
}

// Learning stores a pair only where it changes what the single neighbour
// gives, and the stored pair reads back into the same choice.
TEST(ContextBase, LearningKeepsThePairsThatChangeTheChoice) {
  ContextModel learnt;
  for (int i = 0; i < 12; ++i) learnt.learn(occurrences(make_text("спаси и тебе ныне. ", "...........G")));
  for (int i = 0; i < 6; ++i) learnt.learn(occurrences(make_text("воспою и тебэ ныне. ", "............G")));
  for (int i = 0; i < 20; ++i) learnt.learn(occurrences(make_text("к тебэ ныне. ", ".....G")));
  learnt.finish();
  std::vector<std::string> utf8;
  for (const auto& l : learnt.lines(1, 10)) utf8.push_back(cp1251::to_utf8(l));
  auto has = [&](const std::string& text) {
    return std::any_of(utf8.begin(), utf8.end(), [&](const auto& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("тебе тебе` 12 after спаси и")) << "спаси и calls for тебѐ where и alone does not";
  EXPECT_FALSE(has("after воспою и")) << "воспою и says what и says";
  TempDir db;
  db.write("ctxbasen.txt", utf8);
  const ContextModel m = read_context_base(db.file("ctxbasen.txt"));
  for (const ContextModel* model : {static_cast<const ContextModel*>(&learnt), &m}) {
    EXPECT_EQ(cp1251::to_utf8(*model->choose("тебе"_cp, "и"_cp, "ныне"_cp, Rule::NaiveBayes, 0, "спаси"_cp, "."_cp)),
              "тебе`");
    EXPECT_EQ(cp1251::to_utf8(*model->choose("тебе"_cp, "и"_cp, "ныне"_cp, Rule::NaiveBayes, 0, "воспою"_cp, "."_cp)),
              "тебэ`");
    EXPECT_EQ(cp1251::to_utf8(*model->choose("тебе"_cp, "и"_cp, "ныне"_cp)), "тебэ`");
  }
}

// A word under a titla read as the word the title lines spell it out to.
// The lines: inside words (before main_count) and whole words.
bases::TitleList small_title_list() {
  const std::string t = "Irmologion SimplexTitled";
  bases::TitleList list;
  for (const auto& [word, replacement, pos, face] : std::vector<std::tuple<const char*, const char*, int, std::string>>{
           {"отца", "oтца", 4, "Irmologion Grave"},  // spelt out (its omikron no later line meets)
           {"вет", "в", 1, t},                       // a shorter line a longer one holds
           {"дев", "дв", 2, t},
           {"отц", "oц", 2, t},  // the omikron the books write
           {"сын", "сн", 2, t},  // two lines, one replacement: the first
           {"сон", "сн", 2, t},
           {"господ", "гд", 2, t},
           {"сына", "сна", 2, t},
           {"бозе", "бзэ", 2, t}}) {
    list.entries.push_back({cp1251::from_utf8(word), cp1251::from_utf8(replacement), pos, face});
    if (list.entries.size() == 7) list.main_count = 7;
  }
  return list;
}

struct SpeltRow {
  const char* word;   // UTF-8 page letters
  const char* faces;  // one face letter per letter (T: under the titla)
  const char* key;    // empty: no line abbreviates it so
};

TEST(ContextSpeltOut, TitledWordsAreKeyedAsTyped) {
  const bases::TitleList list = small_title_list();
  const SpeltOut spelt(list);
  const SpeltRow rows[] = {
      {"oца", "BTG", "отца"},  // a line inside the word, its omikron compared as о
      {"Oца", "BTG", "отца"},  // a capital
      {"wца", "BTG", "отца"},  // omega compared as о too
      {"сна", ".T.", "сына"},  // a whole-word line
      {"сну", ".T.", "сыну"},  // the first of two lines with one replacement
      {"дво", ".T.", "дево"},  // the longest line wins over the first
      {"гдь", ".T.", "господь"},
      {"бзэ", ".T.", "бозе"},
      {"гдьсна", ".T..T.", "господьсына"},  // two titlas: both spelt out
      {"сна", "T..", ""},                   // the titla elsewhere than the line puts it
      {"хрт", ".T.", ""},                   // no line
  };
  for (const SpeltRow& r : rows) {
    SCOPED_TRACE(r.word);
    const WorkingText t = make_text(r.word, r.faces);
    std::vector<bool> titled;
    for (const char f : std::string_view(r.faces)) titled.push_back(f == 'T');
    EXPECT_EQ(cp1251::to_utf8(spelt.key(cp1251::lc(t.text()), titled)), r.key);
  }
}

// As a neighbour a titled word is keyed as the stage meets it in a typed
// text: spelt out where the title lines leave the typed word spelt out
// (Ѻ҆ц҃а̀, отца), by its letters where they title it again (сн҃а).
TEST(ContextSpeltOut, ATitledNeighbourIsKeyedAsTheStageMeetsItTyped) {
  const bases::TitleList list = small_title_list();
  const SpeltOut spelt(list);
  const std::vector<Occurrence> o = occurrences(make_text("мя Oца мя сна", "...BTG....T."), {}, &spelt);
  ASSERT_EQ(o.size(), 4u);
  EXPECT_EQ(cp1251::to_utf8(o[0].next), "отца");
  EXPECT_EQ(cp1251::to_utf8(o[2].next), "сна");
  // Without the list a titled word keeps the key of its letters.
  EXPECT_EQ(cp1251::to_utf8(occurrences(make_text("мя Oца", "...BTG"))[0].next), "оца");

  // Learnt beside the books' Ѻ҆ц҃а̀, мѧ̀ is chosen before the typed Ѻ҆тца̀.
  ContextModel m;
  for (int i = 0; i < 10; ++i) m.learn(occurrences(make_text("мя Oца, мя. ", ".G.BTG...A.."), {}, &spelt));
  for (int i = 0; i < 20; ++i) m.learn(occurrences(make_text("мя. ", ".A.."), {}, &spelt));
  TempDir db;
  std::vector<std::string> utf8;
  for (const auto& l : m.lines()) utf8.push_back(cp1251::to_utf8(l));
  db.write("ctxbasen.txt", utf8);
  WorkingText t = make_text("мя Oтца, мя.", ".A.B..G.....");
  context_forms(t, test::context_for(db));
  EXPECT_EQ(face_map(t).substr(0, 2), ".G");
}

// A form the base gives keeps what the earlier passes wrote by rule: the
// breathing of a first vowel (joined to the form's accent), the initial ѻ
// or ѡ where the form has a plain о; the form's accent and an initial ѧ
// (ѧ҆̀ beside ꙗ҆̀) are taken.
struct RuleMarkRow {
  const char* line;  // the one form the base gives the word beside "и"
  const char* word;  // the word as the earlier passes left it, followed by " и"
  const char* faces;
  const char* letters;  // after the stage
  const char* faces_after;
};

TEST(ContextStageRuleMarks, AFormKeepsTheBreathingAndTheInitialLetter) {
  const RuleMarkRow rows[] = {
      {"имя и'мя 9 before и", "имя и", "a..", "имя и", "a.."},
      {"имя и`мя 9 before и", "имя и", "a..", "имя и", "g.."},
      {"отца отца` 9 before и", "oтца и", "B..G", "oтца и", "B..G"},
      {"отца отца' 9 before и", "wтца и", "B..G", "wтца и", "B..A"},
      {"еже eже' 9 before и", "eже и", "B.G", "eже и", "B.A"},
      {"яко z'ко 9 before и", "zко и", "B.G", "zко и", "a.."},
      {"я я` 9 before и", "z и", "a", "я и", "g"},
      {"ум u'мъ 9 before и", "uмъ и", "B..", "uмъ и", "a.."},
  };
  for (const RuleMarkRow& r : rows) {
    SCOPED_TRACE(r.line);
    TempDir db;
    db.write("ctxbasen.txt", {r.line});
    WorkingText t = make_text(r.word, r.faces);
    context_forms(t, test::context_for(db));
    EXPECT_EQ(utf8_of(t), r.letters);
    EXPECT_EQ(face_map(t).substr(0, std::string_view(r.faces).size()), r.faces_after);
  }
}

// The stage on a converted text: each мя takes the form its next neighbour
// calls for, letter case and other faces stay, a settled word leaves the
// unplaced lists, a form of another length is never written, and the
// setting turns the stage off.
class ContextStage : public ::testing::Test {
 protected:
  void SetUp() override {
    db.write("ctxbasen.txt", {"мя мя` 40", "мя мя' 40", "мя мя` 40 before боже", "мя мя' 40 before .", "от от' 30",
                              "от t' 30", "от t' 30 before сна"});
    db.write("prom.txt", {"Мя 7", "мя 22", "спаси 1"});
    db.write("prom2.txt", {"спаси 1", "мя 22"});
  }
  TempDir db;
  Settings settings;
};

TEST_F(ContextStage, ChoosesByNeighboursAndSettlesTheWords) {
  WorkingText t = make_text("спаси Мя боже, спаси мя. от сна", "....A..A");
  PassContext c = test::context_for(db);
  c.settings = &settings;
  ContextStats stats;
  context_forms(t, c, &stats);
  // ѿ, which сна calls for, is shorter than от: the form of its length is
  // written instead.
  EXPECT_EQ(utf8_of(t), "спаси Мя боже, спаси мя. от сна");
  EXPECT_EQ(face_map(t).substr(0, 9), "....A..G.");
  EXPECT_EQ(face_map(t).substr(15, 13), ".......A...A.");
  EXPECT_EQ(stats.changed, 3);
  EXPECT_EQ(stats.decided, 3);
  EXPECT_EQ(db.lines("prom.txt"), (std::vector<std::string>{"спаси 1"}));
  EXPECT_EQ(db.lines("prom2.txt"), (std::vector<std::string>{"спаси 1"}));
}

// Threads that ask for the whole base together share one reading of it (a
// batch of documents reads it once on a thread of its own while the
// documents' threads may ask for it too).
TEST(ContextBase, ThreadsAskingTogetherShareOneReading) {
  TempDir db;
  std::vector<std::string> lines;
  for (int i = 0; i < 20000; ++i) {
    const std::string w = "слово" + std::to_string(i);
    lines.push_back(w + " " + w + "` 3");
    lines.push_back(w + " " + w + "' 2 before .");
  }
  db.write("ctxbasen.txt", lines);
  const Database database(db.path());
  std::vector<std::shared_ptr<const ContextModel>> got(8);
  std::vector<std::thread> threads;
  for (auto& g : got) threads.emplace_back([&] { g = context_base(database); });
  for (auto& t : threads) t.join();
  for (const auto& g : got) EXPECT_EQ(g.get(), got.front().get());
  EXPECT_EQ(got.front()->words(), 20000u);
}

// A word met again takes the form its own neighbours call for: the same
// word after the same neighbour but another word before that takes another
// form, and between the same four words it takes the same form again.
TEST(ContextStageChoices, EachWordFollowsItsOwnSecondNeighbours) {
  TempDir db;
  db.write("ctxbasen.txt", {"тебе тебе` 60", "тебе тебэ` 40", "тебе тебе` 20 after и", "тебе тебэ` 15 after и",
                            "тебе тебэ` 10 after воспою и", "тебе тебе` 20 before ,", "тебе тебэ` 15 before ,",
                            "тебе тебэ` 10 before , господи"});
  WorkingText t = make_text(
      "воспою и тебе ныне. спаси и тебе ныне. воспою и тебе ныне. тебе, господи. тебе, боже. воспою и тебе ныне");
  ContextStats stats;
  context_forms(t, test::context_for(db), &stats);
  EXPECT_EQ(utf8_of(t),
            "воспою и тебэ ныне. спаси и тебе ныне. воспою и тебэ ныне. тебэ, господи. тебе, боже. воспою и тебэ ныне");
  std::string graves;
  for (int p = 1; p <= t.length(); ++p)
    if (t.face_at(p) == "Irmologion Grave") graves += std::to_string(p) + " ";
  EXPECT_EQ(graves, "13 32 52 63 78 99 ");
  EXPECT_EQ(stats.decided, 6);
}

TEST_F(ContextStage, TheSettingTurnsItOff) {
  settings.context_stage = false;
  WorkingText t = make_text("спаси мя боже", "....A..A");
  const std::string faces = face_map(t);
  PassContext c = test::context_for(db);
  c.settings = &settings;
  ContextStats stats;
  context_forms(t, c, &stats);
  EXPECT_EQ(face_map(t), faces);
  EXPECT_EQ(stats.changed, 0);
  EXPECT_EQ(db.lines("prom.txt").size(), 3u);
}

TEST_F(ContextStage, ABadLineFailsBeforeTheTextIsTouched) {
  db.write("ctxbasen.txt", {"мя мя` 4", "мя мя` x"});
  WorkingText t = make_text("спаси мя боже", "....A..A");
  const std::string faces = face_map(t);
  const Error e = test::error_from([&] { context_forms(t, test::context_for(db)); });
  EXPECT_EQ(e.line(), 2);
  EXPECT_EQ(face_map(t), faces);
}

}  // namespace

// --- Sort bases and Link bases ------------------------------------------------

class ContextMaintenance : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto name : maintenance::kSortOrder) db.write(std::string(name) + ".txt", {});
  }
  TempDir db, other;
  Settings settings;
};

// Sorting merges the records: each once, its counts summed, case ignored.
// The first line of a record stays where it is and as it is written (a
// capital in a neighbour, a line's place), only its count grows; a base with
// nothing to merge is not touched. A base without records is left out of the
// report.
TEST_F(ContextMaintenance, SortMergesTheRecords) {
  EXPECT_EQ(maintenance::sort_bases(db.database(), settings).find("ctxbasen"), std::string::npos);
  const struct {
    const char* label;
    std::vector<std::string> base;
    std::vector<std::string> sorted;
    const char* report;  // after the base's path
  } rows[] = {
      {"counts summed into the first line",
       {"мя мя` 2", "мя мя` 3 before боже", "МЯ МЯ` 1", "мя мя 4", "мя мя` 1 before боже"},
       {"мя мя` 3", "мя мя` 4 before боже", "мя мя 4"},
       "ctxbasen.txt 2 records deleted, their counts added to 2 records\r"},
      {"lines kept as written",
       {"в въ 10 after Ъ", "мя мя` 2 before Боже", "Мя мя' 1", "мя МЯ` 1 before боже"},
       {"в въ 10 after Ъ", "мя мя` 3 before Боже", "Мя мя' 1"},
       "ctxbasen.txt 1 records deleted, their counts added to 1 records\r"},
      {"a blank line is no record the counts go to",
       {"мя мя` 2", "", "мя мя` 1", ""},
       {"мя мя` 3", ""},
       "ctxbasen.txt 2 records deleted, their counts added to 1 records\r"},
      {"nothing to merge",
       {"мя мя` 2 after Ъ", "мя мя` 3", "ми ми' 1 before ."},
       {"мя мя` 2 after Ъ", "мя мя` 3", "ми ми' 1 before ."},
       "ctxbasen.txt 0 records deleted\r"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    db.write("ctxbasen.txt", r.base);
    const std::string before = db.read_raw("ctxbasen.txt");
    const auto time = std::filesystem::last_write_time(db.file("ctxbasen.txt"));
    const std::string report = maintenance::sort_bases(db.database(), settings);
    EXPECT_NE(report.find(db.path() + r.report), std::string::npos) << report;
    EXPECT_EQ(db.lines("ctxbasen.txt"), r.sorted);
    if (r.base == r.sorted) {
      EXPECT_EQ(db.read_raw("ctxbasen.txt"), before);
      EXPECT_EQ(std::filesystem::last_write_time(db.file("ctxbasen.txt")), time);
    }
  }
}

// A pair of neighbours is one record like any other: merged whatever its
// case, and kept apart from the single neighbour and the other order.
TEST_F(ContextMaintenance, SortMergesPairRecords) {
  db.write("ctxbasen.txt", {"мя мя` 2", "мя мя` 3 before боже и", "МЯ МЯ` 1 BEFORE БОЖЕ И", "мя мя` 5 before боже",
                            "мя мя` 1 before и боже", "мя мя` 2 after , спаси"});
  maintenance::sort_bases(db.database(), settings);
  EXPECT_EQ(db.lines("ctxbasen.txt"),
            (std::vector<std::string>{"мя мя` 2", "мя мя` 4 before боже и", "мя мя` 5 before боже",
                                      "мя мя` 1 before и боже", "мя мя` 2 after , спаси"}));
}

TEST_F(ContextMaintenance, SortFailsOnABadLineAndKeepsTheBase) {
  db.write("ctxbasen.txt", {"мя мя` 2", "мя мя` 2 beside и"});
  const std::string before = db.read_raw("ctxbasen.txt");
  const Error e = test::error_from([&] { maintenance::sort_bases(db.database(), settings); });
  EXPECT_EQ(e.path(), db.file("ctxbasen.txt"));
  EXPECT_EQ(e.line(), 2);
  EXPECT_EQ(db.read_raw("ctxbasen.txt"), before);
}

// Linking brings in the records the base lacks, making the base when the
// directory has none, by either variant.
TEST_F(ContextMaintenance, LinkAddsWhatTheBaseLacks) {
  other.write("ctxbasen.txt", {"мя мя` 2", "мя мя 1 before ."});
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "plain");
    std::remove(db.file("ctxbasen.txt").c_str());
    settings.internal_cache = cached;
    const std::string report = maintenance::link_bases(other.path(), db.database(), settings);
    EXPECT_NE(report.find("ctxbasen.txt  linked 2 records"), std::string::npos) << report;
    EXPECT_EQ(db.lines("ctxbasen.txt"), (std::vector<std::string>{"мя мя` 2", "мя мя 1 before ."}));
    EXPECT_NE(maintenance::link_bases(other.path(), db.database(), settings).find("ctxbasen.txt  linked 0 records"),
              std::string::npos);
  }
}
