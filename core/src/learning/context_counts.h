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
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rubrikon/context/context_base.h"

namespace rubrikon::learning_detail {

// Strings by number: each distinct string is stored once, and numbered from
// 0 in the order it was first met. Open addressing on a power-of-two table.
class Interner {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  std::uint32_t intern(std::string_view s);
  // kNone when `s` was never interned.
  std::uint32_t find(std::string_view s) const;
  std::string_view at(std::uint32_t id) const {
    return std::string_view(bytes_).substr(begin_[id], begin_[id + 1] - begin_[id]);
  }
  std::uint32_t size() const { return static_cast<std::uint32_t>(begin_.size() - 1); }

 private:
  void grow();
  // Each slot: the string's hash in the high half, its number + 1 in the low
  // half; 0 is a free slot.
  std::vector<std::uint64_t> slots_;
  std::string bytes_;
  std::vector<std::size_t> begin_ = {0};
};

class ContextCounts {
 public:
  // Keeps every learnable occurrence of `words` (those with a form).
  void learn(const std::vector<context::Occurrence>& words);

  // The records a context model that learnt the same occurrences would
  // store: ContextModel::lines with the same arguments.
  std::vector<std::string> lines(std::int64_t min_neighbour, std::int64_t min_confirming,
                                 const context::ContextModel* already) const;

  // Words met with a form, and learnable occurrences kept.
  std::size_t words() const { return words_.size(); }
  std::size_t occurrences() const { return seen_.size(); }

 private:
  struct Seen {
    std::uint32_t word;                      // index into words_
    std::uint32_t form;                      // index into the word's forms
    std::uint32_t prev, next, prev2, next2;  // tokens_, kNone when empty
  };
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
  std::vector<Seen> seen_;
};

}  // namespace rubrikon::learning_detail
