#include "rubrikon/superscript_letters.h"

namespace rubrikon::superscript {
namespace {

struct Pair {
  std::uint8_t byte;  // lower case
  char32_t letter;
};

// The page's letters and the Latin codes (fita, omega, decimal i, wide est,
// iotified a) with their superscript forms; э is the iat, у the monograph
// uk and я the little yus, as the export reads them.
constexpr Pair kPairs[] = {
    {0xE0, U'\u2DF6'}, {0xE1, U'\u2DE0'}, {0xE2, U'\u2DE1'}, {0xE3, U'\u2DE2'}, {0xE4, U'\u2DE3'}, {0xE5, U'\u2DF7'},
    {0xE6, U'\u2DE4'}, {0xE7, U'\u2DE5'}, {0xEA, U'\u2DE6'}, {0xEB, U'\u2DE7'}, {0xEC, U'\u2DE8'}, {0xED, U'\u2DE9'},
    {0xEE, U'\u2DEA'}, {0xEF, U'\u2DEB'}, {0xF0, U'\u2DEC'}, {0xF1, U'\u2DED'}, {0xF2, U'\u2DEE'}, {0xF3, U'\u2DF9'},
    {0xF5, U'\u2DEF'}, {0xF6, U'\u2DF0'}, {0xF7, U'\u2DF1'}, {0xF8, U'\u2DF2'}, {0xF9, U'\u2DF3'}, {0xFA, U'\uA678'},
    {0xFB, U'\uA679'}, {0xFC, U'\uA67A'}, {0xFD, U'\u2DFA'}, {0xFE, U'\u2DFB'}, {0xFF, U'\u2DFD'}, {'f', U'\u2DF4'},
    {'w', U'\uA67B'},  {'i', U'\uA675'},  {'e', U'\uA674'},  {'z', U'\u2DFC'},
};

std::uint8_t lower(std::uint8_t b) {
  if (b >= 'A' && b <= 'Z') return static_cast<std::uint8_t>(b + 32);
  if (b >= 0xC0 && b <= 0xDF) return static_cast<std::uint8_t>(b + 32);
  return b;
}

}  // namespace

char32_t of_byte(std::uint8_t b) {
  const std::uint8_t l = lower(b);
  for (const Pair& p : kPairs)
    if (p.byte == l) return p.letter;
  return 0;
}

std::uint8_t byte_of(char32_t letter) {
  for (const Pair& p : kPairs)
    if (p.letter == letter) return p.byte;
  return 0;
}

}  // namespace rubrikon::superscript
