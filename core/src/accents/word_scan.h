#pragma once
// The word of the accent and iat stages: a maximal run of letters (vowels and
// consonants); every other character separates words.

#include <string>
#include <string_view>

#include "rubrikon/char_classes.h"
#include "rubrikon/working_text.h"

namespace rubrikon::accents_detail {

inline bool is_letter(std::uint8_t b) { return is_vowel(b) || is_consonant(b); }

// A letter numeral of a thousand or more (the numeral stage writes 5508 as
// #ефи, # for the thousands sign): a number, which takes neither accent nor
// iat, and which the manual stages never ask about.
inline bool is_thousands_numeral(std::string_view word) { return word.find('#') != std::string_view::npos; }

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
