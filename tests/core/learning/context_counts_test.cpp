/*
 * Checks the two parts of the context counting against something independent of them: the string
 * table against the position of each string in a list, and the counts against a context model fed
 * the same occurrences. Each fixture text is turned into occurrences once and learnt repeatedly by
 * both sides in step, so a difference in the resulting lines comes from the counting and not from
 * the input. The lines are compared as whole vectors, so their order counts as much as their
 * content.
 */
#include "learning/context_counts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/support/fixtures.h"
#include "rubrikon/cp1251.h"

using namespace rubrikon;
using rubrikon::learning_detail::ContextCounts;
using rubrikon::learning_detail::Interner;
using rubrikon::test::make_text;

namespace {

// Numbers stay with their strings while the table grows many times over,
// and a string never interned is not found.
TEST(Interner, NumbersSurviveGrowthAndUnknownStringsAreNotFound) {
  Interner in;
  std::vector<std::string> words;
  // 7919 and 5000 share no factor, so the products run through every remainder once: 5000 distinct
  // words in scattered order, w0, w2919, w838 and so on. A repeated word would break the match
  // between number and position below.
  for (int i = 0; i < 5000; ++i) words.push_back("w" + std::to_string(i * 7919 % 5000));
  // The empty string takes a number like any other, here 5000, the last.
  words.push_back("");
  for (std::size_t i = 0; i < words.size(); ++i) ASSERT_EQ(in.intern(words[i]), i) << words[i];
  EXPECT_EQ(in.size(), words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(in.intern(words[i]), i) << "interned twice: " << words[i];
    EXPECT_EQ(in.find(words[i]), i);
    EXPECT_EQ(in.at(static_cast<std::uint32_t>(i)), words[i]);
  }
  EXPECT_EQ(in.size(), words.size());
  // One past the largest suffix made above, which is w4999.
  EXPECT_EQ(in.find("w5000"), Interner::kNone);
  EXPECT_EQ(Interner{}.find(""), Interner::kNone);
}

struct Document {
  const char* text;
  // One face letter for each letter of the text, blanks and line ends included.
  const char* faces;
  int times;
};

struct Case {
  const char* what;
  std::vector<Document> documents;
};

// The counts give the lines, in the same order, that a context model
// learning the same occurrences gives: with and without the confirming
// threshold, and over a base that already holds part of them.
TEST(ContextCounts, GiveTheLinesOfAModelOfEveryWord) {
  const Case cases[] = {
      {"a word before a word and before a stop, another of one form",
       {{"спаси мя боже. спаси мя. ", "..A....G..A......A....A..", 10}}},
      {"endings of the neighbours, several documents",
       {{"видение его, ", "...A......G", 20},
        {"вижу eгw, ", ".A...B.G", 30},
        {"пишет eгw. ", "..A...B.G", 2},
        {"машет eгw. ", "..A...B.G", 1},
        {"пляшет eгw. ", "...A...B.G", 1}}},
      {"pairs across paragraphs and punctuation, forms met in another order",
       {{"и тебе ныне.\r\nи тебэ, ныне и тебе", ".....G...........G..........", 3},
        {"к тебэ ныне; спаси и тебе (ныне)", ".....G.........................", 7},
        {"тебе", "...A", 4}}},
      {"pairs that change the choice on either side",
       {{"спаси мя боже. ", "..A....A", 20},
        {"спаси мя боже и ", "..A....G", 20},
        {"и спаси мя ныне ", "....A....G", 15},
        {"о спаси мя ныне ", "....A....A", 15}}},
  };
  for (const Case& c : cases) {
    context::ContextModel model, half;
    ContextCounts counts;
    for (std::size_t d = 0; d < c.documents.size(); ++d) {
      const Document& doc = c.documents[d];
      const WorkingText t = make_text(doc.text, doc.faces);
      const std::vector<context::Occurrence> o = context::occurrences(t);
      for (int i = 0; i < doc.times; ++i) {
        model.learn(o);
        counts.learn(o);
        // The base gets only the first half of the first document's repeats, rounded down: 5 of 10
        // in the first case, 1 of 3 in the third.
        if (d == 0 && i < doc.times / 2) half.learn(o);
      }
    }
    const std::vector<std::string> all = model.lines();
    // Two empty results would compare equal and prove nothing.
    ASSERT_FALSE(all.empty()) << c.what << ": the fixture teaches nothing";
    EXPECT_EQ(counts.lines(1, 0, nullptr), all) << c.what;
    EXPECT_EQ(counts.lines(1, 10, nullptr), model.lines(1, 10)) << c.what;
    EXPECT_EQ(counts.lines(2, 10, nullptr), model.lines(2, 10)) << c.what;
    EXPECT_EQ(counts.lines(1, 10, &half), model.lines(1, 10, &half)) << c.what;
    EXPECT_EQ(counts.words(), model.words()) << c.what;
  }
}

}  // namespace
