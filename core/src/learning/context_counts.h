#pragma once
// Learning's count of the context records (rubrikon/context/context_base.h),
// kept small while a large corpus is read.
//
// Reading keeps each learnable occurrence as six numbers (the word, its form
// and its four neighbours), every string interned once in an arena. Only
// when the lines are asked for are the records counted, word by word and
// only for the words seen in two forms or more (the others get no record);
// each such word is counted into a context model of its own, which gives its
// lines as one model of every word would, and is let go. The words are
// independent, so they are counted on several threads; the lines come in
// the order of the words' first appearance whatever the threads do.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "learning/interner.h"
#include "rubrikon/context/context_base.h"

namespace rubrikon::learning_detail {

// One occurrence by number: the word, its form and its neighbours.
struct SeenWord {
  std::uint32_t word;
  std::uint32_t form;
  std::uint32_t prev, next, prev2, next2;  // kNone when a second neighbour is empty
};

// The learnable occurrences of one document (those with a form), its
// strings numbered within it: made on any thread, while the counts learn
// another document.
class ContextDocument {
 public:
  explicit ContextDocument(const std::vector<context::Occurrence>& words);

 private:
  friend class ContextCounts;
  Interner tokens_, forms_;
  std::vector<SeenWord> seen_;  // word: in tokens_; form: in forms_
};

class ContextCounts {
 public:
  // Keeps every learnable occurrence of `words`, or of `document`.
  void learn(const std::vector<context::Occurrence>& words) { learn(ContextDocument(words)); }
  void learn(const ContextDocument& document);

  // The records a context model that learnt the same occurrences would
  // store: ContextModel::lines with the same arguments.
  std::vector<std::string> lines(std::int64_t min_neighbour, std::int64_t min_confirming,
                                 const context::ContextModel* already) const;

  // Words met with a form, and learnable occurrences kept.
  std::size_t words() const { return words_.size(); }
  std::size_t occurrences() const { return seen_.size(); }

 private:
  struct WordEntry {
    std::uint32_t token;               // the word's key in tokens_
    std::vector<std::uint32_t> forms;  // forms_ ids, in order of first appearance
  };
  std::vector<std::string> lines_of(std::uint32_t word, const std::vector<std::uint32_t>& seen,
                                    const std::vector<std::uint32_t>& class_of,
                                    const std::vector<std::uint32_t>& coarse_of,
                                    const std::function<std::string_view(std::uint32_t)>& name_of,
                                    std::int64_t min_neighbour, std::int64_t min_confirming,
                                    const context::ContextModel* already) const;

  Interner tokens_;                           // words, neighbours and their classes
  Interner forms_;                            // written forms
  std::vector<std::uint32_t> word_of_token_;  // index into words_, kNone for a token never learnt
  std::vector<WordEntry> words_;
  std::deque<SeenWord> seen_;  // word: index into words_; form: into the word's forms; neighbours: tokens_
};

}  // namespace rubrikon::learning_detail
