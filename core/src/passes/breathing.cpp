#include "rubrikon/passes/breathing.h"

#include "passes/face_match.h"
#include "rubrikon/char_classes.h"

namespace rubrikon {

using namespace passes_detail;

namespace {
constexpr std::uint8_t kCR = 0x0D, kBlank = 0x20;
}

void breathing(WorkingText& text, const PassContext& ctx) {
  const int text_len = text.length();
  // An empty text has no first character to read and nothing to mark; it is
  // left as it is (its typing face included).
  if (text_len == 0) return;

  // The editor reports the face of a whole-text selection as that of its first
  // character, so that one character decides for the whole text.
  if (!contains_upper(text.face_at(1), "IRMOLOGION")) text.set_face(1, text_len, kFacePlain);

  FaceContains titled{"TITLE"};
  const ByteSet& vowel = vowels();
  const ByteSet& delimiter = delimiters();
  std::uint8_t prev = kBlank;
  int pos = 1;
  // The loop test comes after the body: position 1 is always examined, and the
  // last position of a longer text never is.
  do {
    std::uint8_t c = text.at(pos);
    if (c == kCR) {
      c = kBlank;
      ++pos;  // step over the LF of the pair
    }
    if (vowel.contains(c) && delimiter.contains(prev)) {
      ctx.report(pos);
      if (!titled(text, pos)) text.set_face(pos, 1, kFaceBreathing);
    }
    prev = c;
    ++pos;
    if (ctx.should_stop()) break;
  } while (pos < text_len);
}

}  // namespace rubrikon
