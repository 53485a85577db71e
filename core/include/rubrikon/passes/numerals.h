#pragma once
// Church Slavonic letter numerals: a unit, a ten and a hundred letter, the
// thousands sign before a unit letter, and a titla over the whole.
//
// The titles pass writes them word by word: for every word it has collected
// it calls numeral_step(), which turns the word's digit runs into numerals in
// the text and keeps the caller's word end and text length in step with every
// change of length.

#include <cstdint>
#include <string>
#include <string_view>

#include "rubrikon/working_text.h"

namespace rubrikon {

// Indexed by a digit 1..9 (slot 0 is unused and holds 0). All letters are lower
// case; the Latin codes are the ones the Irmologion fonts draw as zelo (s),
// fita (f), xi (x), omikron (o), psi (p), ot (t) and the decimal i (i).
inline constexpr std::uint8_t num_units[10] = {0, 0xE0, 0xE2, 0xE3, 0xE4, 0xE5, 0x73, 0xE7, 0xE8, 0x66};
inline constexpr std::uint8_t num_tens[10] = {0, 0x69, 0xEA, 0xEB, 0xEC, 0xED, 0x78, 0x6F, 0xEF, 0xF7};
inline constexpr std::uint8_t num_hundreds[10] = {0, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0x70, 0x74, 0xF6};
// Written before the unit letter of the thousands.
inline constexpr std::uint8_t kThousandsSign = 0x23;  // '#'

// The first digit run of a word and the numeral that replaces it.
struct number {
  std::int32_t pos = 0;  // 1-based position in the word of the run's first digit; 0: no digit
  std::int32_t len = 0;  // digits in the run; 0: no digit
  std::string numeral;   // page bytes; empty when there is no digit or the run's value is 0
  friend bool operator==(const number&, const number&) = default;
};

// Finds the first run of decimal digits in `word` (page bytes) and builds its
// numeral. Leading zeros count for nothing; a value above 9999, of any length,
// is written as 9999. Pure: it changes nothing.
number found_number(std::string_view word);

// The numeral step of the titles pass, for one word.
//
//   word_start  1-based text position of the word's first character.
//   word_end    the position just after the word's last character; moved by
//               every change of length the step makes.
//   text_len    the stage's text length; moved likewise.
//
// The word is read from the text between word_start and word_end when the
// step begins (the parallel-letter steps before it change letters, never
// digits or lengths, so that is the word as collected). Then, at most six
// times, found_number() is asked for the next run:
//   - a run of value 0 (0, 00, ...) is left as it stands;
//   - any other run is replaced in the text by its numeral, the new letters
//     taking the face of the run's first digit, and one letter of the numeral
//     gets the face "Irmologion SimplexTitled": the only letter of a
//     one-letter numeral; the unit letter after '#' of an exact thousand
//     ("#а"); otherwise the second-to-last letter.
//
// Runs after a zero run: the search goes on behind the zero run, so the runs
// that follow it in the same word are still converted: "0а12" becomes "0авi"
// (12 is вi, titla on в) and "00" stays "00". The zero run uses one of the six
// calls like any run, so "0а1б2в3г4д5е6" converts 1 to 5 and leaves 6 as it is.
void numeral_step(WorkingText& text, int word_start, int& word_end, int& text_len);

}  // namespace rubrikon
