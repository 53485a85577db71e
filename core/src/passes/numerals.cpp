#include "rubrikon/passes/numerals.h"

#include <algorithm>

#include "passes/face_match.h"
#include "rubrikon/char_classes.h"

namespace rubrikon {

namespace {

constexpr int kMaxValue = 9999;
// The step asks found_number at most this many times per word.
constexpr int kMaxRuns = 6;

std::string build_numeral(int value) {
  const int thousands = value / 1000;
  const int hundreds = value % 1000 / 100;
  const int tens = value % 100 / 10;
  const int units = value % 10;
  // Built from the right, as the numeral is read: the decimal i of 11..19
  // stands after its unit letter, every other ten before it.
  std::string s;
  if (units > 0) s.push_back(static_cast<char>(num_units[units]));
  if (tens == 1) s.push_back(static_cast<char>(num_tens[1]));
  if (tens > 1) s.insert(s.begin(), static_cast<char>(num_tens[tens]));
  if (hundreds > 0) s.insert(s.begin(), static_cast<char>(num_hundreds[hundreds]));
  if (thousands > 0) {
    s.insert(s.begin(), static_cast<char>(num_units[thousands]));
    s.insert(s.begin(), static_cast<char>(kThousandsSign));
  }
  return s;
}

// The 0-based index inside `numeral` of the letter under the titla.
std::size_t titla_index(const std::string& numeral) {
  if (numeral.size() == 1) return 0;
  if (numeral.size() == 2 && static_cast<std::uint8_t>(numeral[0]) == kThousandsSign) return 1;
  return numeral.size() - 2;
}

}  // namespace

number found_number(std::string_view word) {
  number r;
  std::size_t i = 0;
  while (i < word.size() && !is_digit(static_cast<std::uint8_t>(word[i]))) ++i;
  if (i == word.size()) return r;
  const std::size_t first = i;
  int value = 0;
  for (; i < word.size() && is_digit(static_cast<std::uint8_t>(word[i])); ++i) {
    // Saturating, so that a run of any length stays in range.
    value = std::min(kMaxValue + 1, value * 10 + (word[i] - '0'));
  }
  r.pos = static_cast<std::int32_t>(first + 1);
  r.len = static_cast<std::int32_t>(i - first);
  if (value > 0) r.numeral = build_numeral(std::min(value, kMaxValue));
  return r;
}

void numeral_step(WorkingText& text, int word_start, int& word_end, int& text_len) {
  // A word reaching past the end of the text (a caller's slip) is read only as
  // far as the text goes, so that no read leaves the text.
  const int last = std::min(word_end, text.length() + 1);
  if (word_start < 1 || last <= word_start) return;
  std::string copy;
  copy.reserve(static_cast<std::size_t>(last - word_start));
  for (int p = word_start; p < last; ++p) copy.push_back(static_cast<char>(text.at(p)));

  // `from` is where the next search begins in the copy: it moves past a zero
  // run, which stays in the copy and would otherwise be found again and again.
  std::size_t from = 0;
  for (int call = 0; call < kMaxRuns; ++call) {
    number n = found_number(std::string_view(copy).substr(from));
    if (n.len == 0) return;
    const std::size_t run = from + static_cast<std::size_t>(n.pos - 1);
    if (n.numeral.empty()) {
      from = run + static_cast<std::size_t>(n.len);
      continue;
    }
    const int at = word_start + static_cast<int>(run);
    text.replace(at, n.len, n.numeral);
    text.set_face(at + static_cast<int>(titla_index(n.numeral)), 1, passes_detail::kFaceTitled);
    // Under its titla a numeral can look like a titled word (48, м҃и, like
    // ми; 251, с҃на, like сн҃а): the note tells the later stages it is none.
    text.add_note({at, static_cast<int>(n.numeral.size()), StageId::titles, review::Reason::numeral, 0});
    copy.replace(run, static_cast<std::size_t>(n.len), n.numeral);
    from = run + n.numeral.size();
    const int delta = static_cast<int>(n.numeral.size()) - n.len;
    word_end += delta;
    text_len += delta;
  }
}

}  // namespace rubrikon
