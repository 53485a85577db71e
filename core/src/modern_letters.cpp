#include "rubrikon/modern_letters.h"

#include <array>
#include <cstdint>

#include "rubrikon/char_classes.h"
#include "rubrikon/cp1251.h"

namespace rubrikon {

namespace {

constexpr std::uint8_t kHardSign = 0xFA;

struct Spelling {
  char letter;
  std::string_view modern;  // page bytes
};

// The Latin codes of the Church Slavonic letters and the iat, small letters
// only: a capital is spelt as its small letter with the first byte raised.
// The igicsa is missing here because its spelling depends on the letter
// before it.
constexpr Spelling kSpellings[] = {
    {'\xFD', "\xE5"},   // iat -> е
    {'e', "\xE5"},      // є -> е
    {'f', "\xF4"},      // fita -> ф
    {'w', "\xEE"},      // omega -> о
    {'o', "\xEE"},      // omikron -> о
    {'t', "\xEE\xF2"},  // ot -> от
    {'u', "\xF3"},      // оу -> у
    {'z', "\xFF"},      // ꙗ -> я
    {'s', "\xE7"},      // zelo -> з
    {'i', "\xE8"},      // decimal i -> и
    {'x', "\xEA\xF1"},  // xi -> кс
    {'p', "\xEF\xF1"},  // psi -> пс
};

const std::array<std::string_view, 256>& spelling_table() {
  static const std::array<std::string_view, 256> table = [] {
    std::array<std::string_view, 256> t{};
    for (const auto& s : kSpellings) t[static_cast<std::uint8_t>(s.letter)] = s.modern;
    return t;
  }();
  return table;
}

bool igicsa_reads_as_v(std::uint8_t before) {
  switch (cp1251::lower(before)) {
    case 0xE0:  // а
    case 0xE5:  // е
    case 'e':   // є
    case 0xFD:  // iat
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string modern_letters(std::string_view word) {
  const auto& table = spelling_table();
  std::string out;
  out.reserve(word.size() + 2);
  for (std::size_t i = 0; i < word.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(word[i]);
    const std::uint8_t small = cp1251::lower(c);
    const bool capital = small != c;
    std::string_view modern = table[small];
    if (small == 'v') modern = i > 0 && igicsa_reads_as_v(static_cast<std::uint8_t>(word[i - 1])) ? "\xE2" : "\xE8";
    if (modern.empty()) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    const std::size_t at = out.size();
    out.append(modern);
    if (capital) out[at] = static_cast<char>(cp1251::upper(static_cast<std::uint8_t>(out[at])));
  }
  if (out.size() >= 2 && static_cast<std::uint8_t>(out.back()) == kHardSign &&
      is_consonant(static_cast<std::uint8_t>(out[out.size() - 2])))
    out.pop_back();
  return out;
}

}  // namespace rubrikon
