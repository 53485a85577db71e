#pragma once
// How sure the conversion is of each word: one score per word, from what the
// stages noted about it (notes.h) and from the word's own letters, so that a
// user checks the few words the program doubts instead of every word.
//
// The score is a logistic model, 1 / (1 + e^-(w . f)), over the features
// below; its weights were fitted on books of the learning corpus that the
// database measured had not learnt from (bench/review-heldout refits them
// and prints the curve of words flagged against wrong words caught). A
// word is flagged when its score is under the model's threshold, or, when a
// share is asked for, when it is among that share of the words with the
// lowest scores.
//
// A word is a run of grabber word characters (letters, ъ, digits), as the
// review list, the editor's marks and the HTML export count them.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rubrikon/review/error_base.h"
#include "rubrikon/review/notes.h"
#include "rubrikon/working_text.h"

namespace rubrikon::review {

// The features of a word (feature_names() names them in this order).
inline constexpr int kFeatureCount = 49;
using Features = std::array<double, kFeatureCount>;
std::span<const std::string_view> feature_names();

struct WordFeatures {
  int start = 0, length = 0;  // the word in the text, from 1
  Features f{};
  std::vector<Reason> reasons;  // every reason noted for the word, in order of the notes
};

// Every word of `text`, in order, with its features; with `errors`, what
// the error base knows of each word (without it, as for a word it lacks).
std::vector<WordFeatures> word_features(const WorkingText& text, const ErrorBase* errors = nullptr);

struct Model {
  Features weights{};
  double threshold = 0.5;  // a word scoring under it is flagged
};
// The model the program ships for a database with the error base `errors`:
// fitted with it; or, without one (null or empty: a database made before it
// was, or learnt from a few books of one's own), fitted without it, which
// would flag nearly every word were it given a word the base lacks.
const Model& shipped_model(const ErrorBase* errors = nullptr);

struct WordScore {
  int start = 0, length = 0;  // the word in the text, from 1
  // What most lowers the score: the reason whose features weigh most against
  // the word (a titla also when no stage noted one); when none weighs
  // against it, the last note's; without notes, titla for a titled word,
  // else rule.
  Reason reason = Reason::base;
  double score = 1;  // 0: surely wrong .. 1: surely right
};

double score_of(const Features& f, const Model& m);
// Every word of `text` with its score.
std::vector<WordScore> score_words(const WorkingText& text, const Model& m = shipped_model(),
                                   const ErrorBase* errors = nullptr);

// The words to check, in text order: those scoring under the model's
// threshold, or, with `share` (0..1), that share of all the words (rounded
// to the nearest word), the lowest scores first, ties in text order.
std::vector<WordScore> flagged(const std::vector<WordScore>& words, const Model& m = shipped_model(),
                               std::optional<double> share = std::nullopt);

// Fits a logistic model's weights to `rows` (features) and `right` (1 for a
// right word, 0 for a wrong one) by Newton's method with a small ridge
// (`ridge`, not on the first weight), the first feature being the constant 1.
Features fit_weights(const std::vector<Features>& rows, const std::vector<int>& right, double ridge = 1e-3);

// The review list: a header line, then one line per flagged word:
// position TAB length TAB word TAB reason TAB score (three decimals), CR LF
// ended. `typed` gives each flagged word as it was typed (same order and
// size as `words`); an empty string falls back to the converted word's
// letters in modern spelling.
std::string review_list(const WorkingText& text, const std::vector<WordScore>& words,
                        const std::vector<std::string>& typed);

// The grabber words of `text` as [start, length) pairs, in order.
std::vector<std::pair<int, int>> word_spans(const WorkingText& text);

// The word as it was typed for each flagged word: the typed text's word of the
// same index when the two texts have as many words, else empty.
std::vector<std::string> typed_words(const WorkingText& typed, const WorkingText& converted,
                                     const std::vector<WordScore>& words);

}  // namespace rubrikon::review
