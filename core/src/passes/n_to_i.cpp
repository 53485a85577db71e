#include "rubrikon/passes/n_to_i.h"

#include "rubrikon/char_classes.h"

namespace rubrikon {

namespace {
constexpr std::uint8_t kI = 0xE8, kICap = 0xC8;            // и И
constexpr std::uint8_t kLatinI = 0x69, kLatinICap = 0x49;  // i I
constexpr std::uint8_t kEn = 0xED;                         // н
constexpr std::uint8_t kNone = 0x00;                       // the first character has no previous one
}  // namespace

void n_to_i(WorkingText& text, const PassContext& ctx) {
  const int text_len = text.length();
  const ByteSet& vowel = vowels();
  std::uint8_t prev = kNone;
  for (int pos = 1; pos <= text_len; ++pos) {
    ctx.report(pos);
    std::uint8_t c = text.at(pos);
    // The decimal i is a vowel of the classes but must not turn the и before
    // it (the numeral 18, иi): read it as a consonant.
    if (c == kLatinI || c == kLatinICap) c = kEn;
    if (vowel.contains(c)) {
      if (prev == kI) text.replace(pos - 1, 1, std::string_view("\x69", 1));
      if (prev == kICap) text.replace(pos - 1, 1, std::string_view("\x49", 1));
    }
    prev = c;
    if (ctx.should_stop()) break;
  }
}

}  // namespace rubrikon
