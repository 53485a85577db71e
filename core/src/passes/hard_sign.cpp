#include "rubrikon/passes/hard_sign.h"

#include <string>

#include "passes/face_match.h"
#include "rubrikon/char_classes.h"

namespace rubrikon {

using namespace passes_detail;

namespace {
constexpr std::uint8_t kBlank = 0x20, kSoft = 0xFC, kSoftCap = 0xDC, kHard = 0xFA;
constexpr std::uint8_t kLatinT = 0x74, kLatinTCap = 0x54;
// What the scan takes at position length + 1, where the text has no
// character: a byte of no class, so that the end is never a delimiter.
constexpr std::uint8_t kPastEnd = 0x00;

// The consonants after which a word takes ъ: ь and Ь already close a word, and
// the Latin t and T are drawn as the ot ligature.
ByteSet final_consonants() {
  ByteSet s;
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<std::uint8_t>(b);
    if (is_consonant(c) && c != kSoft && c != kSoftCap && c != kLatinT && c != kLatinTCap) s = s | ByteSet{c};
  }
  return s;
}
}  // namespace

void hard_sign(WorkingText& text, const PassContext& ctx) {
  int text_len = text.length();
  FaceContains left_alone{"TITLE", "EROK"};
  static const ByteSet takes_hard_sign = final_consonants();
  const ByteSet& delimiter = delimiters();
  std::uint8_t prev = kBlank;
  for (int pos = 1; pos <= text_len + 1; ++pos) {
    ctx.report(pos);
    const std::uint8_t c = pos <= text_len ? text.at(pos) : kPastEnd;
    if (delimiter.contains(c) && takes_hard_sign.contains(prev) && !left_alone(text, pos - 1)) {
      // Replacing the consonant by itself and ъ gives the ъ the consonant's
      // face. The delimiter moves one place on; so do the position and the length.
      const char pair[2] = {static_cast<char>(prev), static_cast<char>(kHard)};
      text.replace(pos - 1, 1, std::string_view(pair, 2));
      ++pos;
      ++text_len;
    }
    prev = c;
    if (ctx.should_stop()) break;
  }
}

}  // namespace rubrikon
