#pragma once
// The word of the accent and iat stages: a maximal run of letters (vowels and
// consonants); every other character separates words.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rubrikon/char_classes.h"
#include "rubrikon/working_text.h"

namespace rubrikon::accents_detail {

inline bool is_letter(std::uint8_t b) { return is_vowel(b) || is_consonant(b); }

// A letter numeral of a thousand or more (the numeral stage writes 5508 as
// #ефи, # for the thousands sign): a number, which takes neither accent nor
// iat, and which the manual stages never ask about.
inline bool is_thousands_numeral(std::string_view word) { return word.find('#') != std::string_view::npos; }

// The letter numerals the titles stage wrote (its notes), met in order as the
// words of a WordScan are: overlaps(s, e) for a word [s, e) whose s never
// goes back.
class Numerals {
 public:
  explicit Numerals(const WorkingText& text) {
    for (const review::Note& n : text.notes())
      if (n.stage == StageId::titles && n.reason == review::Reason::numeral)
        spans_.emplace_back(n.start, n.start + n.length);
  }
  bool overlaps(int s, int e) {
    while (next_ < spans_.size() && spans_[next_].second <= s) ++next_;
    return next_ < spans_.size() && spans_[next_].first < e;
  }

 private:
  std::vector<std::pair<int, int>> spans_;  // [start, end) in the order of the notes
  std::size_t next_ = 0;
};

// Walks the words of a text in order: next() finds the word at or after the
// cursor, and the caller ends the walk as the stages do, once the position
// after a word reaches the text's last position.
class WordScan {
 public:
  explicit WordScan(const WorkingText& text) : text_(text) {}

  // False when only separators are left.
  bool next() {
    const int n = text_.length();
    while (pos_ <= n && !is_letter(text_.at(pos_))) ++pos_;
    if (pos_ > n) return false;
    start_ = pos_;
    word_.clear();
    while (pos_ <= n && is_letter(text_.at(pos_))) word_.push_back(static_cast<char>(text_.at(pos_++)));
    return true;
  }

  int start() const { return start_; }
  int end() const { return pos_; }  // the position just after the word
  std::string& word() { return word_; }

 private:
  const WorkingText& text_;
  int pos_ = 1, start_ = 0;
  std::string word_;
};

}  // namespace rubrikon::accents_detail
