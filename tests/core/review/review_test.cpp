// One score per word and the list of the words to check.

#include "rubrikon/review/review.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/support/fixtures.h"
#include "rubrikon/cp1251.h"

using namespace rubrikon;
using rubrikon::test::make_text;

namespace {

review::WordScore word(int start, int length, double score, review::Reason r = review::Reason::base) {
  review::WordScore w;
  w.start = start;
  w.length = length;
  w.score = score;
  w.reason = r;
  return w;
}

std::string starts(const std::vector<review::WordScore>& v) {
  std::string s;
  for (const auto& w : v) s += (s.empty() ? "" : " ") + std::to_string(w.start);
  return s;
}

}  // namespace

TEST(Review, WordsAreRunsOfLettersDigitsAndTheHardSign) {
  const WorkingText t = make_text("Богъ, 12 и\r\nдух-свят");
  const auto w = review::word_spans(t);
  std::vector<std::pair<int, int>> want{{1, 4}, {7, 2}, {10, 1}, {13, 3}, {17, 4}};
  EXPECT_EQ(w, want);
}

TEST(Review, FlagsUnderTheThresholdOrTheLowestShare) {
  review::Model m;
  m.threshold = 0.5;
  const std::vector<review::WordScore> all{word(1, 3, 0.9), word(5, 3, 0.2), word(9, 3, 0.49), word(13, 3, 0.5),
                                           word(17, 3, 0.2)};
  struct Case {
    const char* label;
    std::optional<double> share;
    const char* starts;
  } cases[] = {
      {"under the threshold, in text order", std::nullopt, "5 9 17"},
      {"a share: the lowest scores, in text order", 0.4, "5 17"},
      {"ties go in text order", 0.2, "5"},
      {"rounded to the nearest word", 0.5, "5 9 17"},
      {"none", 0.0, ""},
      {"all, beyond 1 too", 1.5, "1 5 9 13 17"},
  };
  for (const auto& c : cases) EXPECT_EQ(starts(review::flagged(all, m, c.share)), c.starts) << c.label;
}

TEST(Review, ScoresFallWithEachDoubtTheStagesNoted) {
  // The same word with different notes: every doubt scores lower than a
  // plain base line under the shipped model.
  auto score = [](std::vector<review::Note> notes) {
    WorkingText t = make_text("слово");
    for (auto& n : notes) {
      n.start = 1;
      n.length = 5;
      t.add_note(n);
    }
    return review::score_words(t).at(0);
  };
  const auto plain = score({{0, 0, StageId::accents_auto, review::Reason::base, 0}});
  struct Case {
    const char* label;
    std::vector<review::Note> notes;
    review::Reason reason;
  } cases[] = {
      {"no accent line", {{0, 0, StageId::accents_auto, review::Reason::unplaced, 0}}, review::Reason::unplaced},
      {"no iat line",
       {{0, 0, StageId::accents_auto, review::Reason::base, 0}, {0, 0, StageId::iat_auto, review::Reason::iat, 0}},
       review::Reason::iat},
      {"a thin context margin",
       {{0, 0, StageId::accents_auto, review::Reason::base, 0},
        {0, 0, StageId::context, review::Reason::context, 0.1f}},
       review::Reason::context},
      {"a homograph of two even forms",
       {{0, 0, StageId::accents_auto, review::Reason::base, 0},
        {0, 0, StageId::context, review::Reason::homograph, 0.5f}},
       review::Reason::homograph},
      {"titled, which the usage's books spell out half the time",
       {{0, 0, StageId::accents_auto, review::Reason::base, 0},
        {0, 0, StageId::titles, review::Reason::titla, 0.5f, 0, true}},
       review::Reason::titla},
      {"left spelt out, which they title 60 % of the time",
       {{0, 0, StageId::accents_auto, review::Reason::base, 0},
        {0, 0, StageId::titles, review::Reason::titla, 0.6f, 0, false}},
       review::Reason::titla},
  };
  for (const auto& c : cases) {
    const auto s = score(c.notes);
    EXPECT_LT(s.score, plain.score) << c.label;
    EXPECT_EQ(s.reason, c.reason) << c.label;
    EXPECT_GE(s.score, 0.0) << c.label;
  }
  // What the user answered in a manual stage is settled: no accent line
  // answered counts as a base line, no iat line answered as none missing.
  const auto answered = score({{0, 0, StageId::accents_auto, review::Reason::unplaced, 0},
                               {0, 0, StageId::iat_auto, review::Reason::iat, 0},
                               {0, 0, StageId::accents_manual, review::Reason::answered, 0},
                               {0, 0, StageId::iat_manual, review::Reason::answered, 0}});
  EXPECT_GT(answered.score, score({{0, 0, StageId::accents_auto, review::Reason::unplaced, 0}}).score);
  EXPECT_NEAR(answered.score, score({{0, 0, StageId::accents_auto, review::Reason::base, 0}}).score, 1e-9);
  // An answer for the accent alone leaves the missing iat line a doubt.
  EXPECT_EQ(score({{0, 0, StageId::accents_auto, review::Reason::unplaced, 0},
                   {0, 0, StageId::iat_auto, review::Reason::iat, 0},
                   {0, 0, StageId::accents_manual, review::Reason::answered, 0}})
                .reason,
            review::Reason::iat);
  // A titla the books nearly always write as the stage did is surer than
  // one they write either way; so is a word left spelt out that they rarely
  // title.
  EXPECT_GT(score({{0, 0, StageId::titles, review::Reason::titla, 0.95f, 0, true}}).score,
            score({{0, 0, StageId::titles, review::Reason::titla, 0.5f, 0, true}}).score);
  EXPECT_GT(score({{0, 0, StageId::titles, review::Reason::titla, 0.05f, 0, false}}).score,
            score({{0, 0, StageId::titles, review::Reason::titla, 0.6f, 0, false}}).score);
  // A wide context margin is surer than a thin one.
  EXPECT_GT(score({{0, 0, StageId::context, review::Reason::context, 6.0f}}).score,
            score({{0, 0, StageId::context, review::Reason::context, 0.2f}}).score);
}

TEST(Review, TheErrorBaseLowersTheFormsItsHeldOutConversionsGotWrong) {
  // слово written plain 400 times, all right; with an acute on its о 40
  // times, 30 of them wrong.
  review::ErrorBase errors;
  const std::string word = cp1251::from_utf8("слово");
  errors.add(word, word, {400, 0});
  errors.add(word, cp1251::from_utf8("сло[acute]во"), {40, 30});
  review::ErrorBase other;  // a base that saw the word only in another form
  other.add(word, cp1251::from_utf8("сло[grave]во"), {400, 0});
  const WorkingText safe = make_text("слово"), doubted = make_text("слово", "..A");
  auto score = [](const WorkingText& t, const review::ErrorBase* b) {
    return review::score_words(t, review::shipped_model(b), b).at(0);
  };
  EXPECT_LT(score(doubted, &errors).score, score(safe, &errors).score);
  EXPECT_LT(score(doubted, &errors).score, score(doubted, nullptr).score);
  EXPECT_EQ(score(doubted, &errors).reason, review::Reason::often_wrong);
  EXPECT_LT(score(safe, &other).score, score(safe, &errors).score) << "a form never written for the word";
  // Without a base (or with an empty one), the model fitted without it: a
  // plain base word is not flagged for the base's absence.
  const review::ErrorBase empty;
  EXPECT_EQ(score(doubted, &empty).score, score(doubted, nullptr).score);
  const WorkingText based = [] {
    WorkingText t = make_text("слово", "..A");
    t.add_note({1, 5, StageId::accents_auto, review::Reason::base, 0});
    return t;
  }();
  EXPECT_GE(score(based, nullptr).score, review::shipped_model(nullptr).threshold);
}

TEST(Review, TheFitRecoversTheWeightsThatMadeTheAnswers) {
  // Answers drawn from a known model over three features; the fit of 20,000
  // of them lands near its weights.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  std::bernoulli_distribution coin(0.3);
  const double w0 = 2.0, w1 = -3.0, w2 = 1.5;
  std::vector<review::Features> rows;
  std::vector<int> right;
  for (int i = 0; i < 20000; ++i) {
    review::Features f{};
    f[0] = 1;
    f[1] = coin(rng) ? 1 : 0;
    f[2] = u(rng);
    const double p = 1 / (1 + std::exp(-(w0 + w1 * f[1] + w2 * f[2])));
    rows.push_back(f);
    right.push_back(u(rng) < p ? 1 : 0);
  }
  const review::Features w = review::fit_weights(rows, right, 0);
  EXPECT_NEAR(w[0], w0, 0.25);
  EXPECT_NEAR(w[1], w1, 0.25);
  EXPECT_NEAR(w[2], w2, 0.35);
  for (int i = 3; i < review::kFeatureCount; ++i) EXPECT_EQ(w[i], 0.0) << "a feature never seen";
  EXPECT_THROW(review::fit_weights(rows, {1, 0}), std::invalid_argument);
}

TEST(Review, TheListGivesEachWordItsPlaceAsTypedWithReasonAndScore) {
  const WorkingText typed = make_text("господи слово");
  const WorkingText converted = make_text("гди слово");
  const std::vector<review::WordScore> words{word(1, 3, 0.25, review::Reason::titla),
                                             word(5, 5, 0.0004, review::Reason::unplaced)};
  const std::string list = review::review_list(converted, words, review::typed_words(typed, converted, words));
  EXPECT_EQ(list,
            "position\tlength\tword\treason\tscore\r\n"
            "1\t3\tгосподи\ttitla\t0.250\r\n"
            "5\t5\tслово\tunplaced\t0.000\r\n");
  // Texts out of step: the converted word in modern letters.
  const WorkingText other = make_text("господи слово еще");
  const std::string fallback = review::review_list(converted, words, review::typed_words(other, converted, words));
  EXPECT_NE(fallback.find("1\t3\tгди\ttitla"), std::string::npos) << fallback;
}
