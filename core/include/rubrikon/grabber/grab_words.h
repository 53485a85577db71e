#pragma once
// How the grabber reads a hand-accented text: what a word is, and which
// accent a character's face carries. Everything that learns from such a text
// (the grabber's records, learning by majority) reads it through these, so
// that all of them see the same words and the same marks.

#include <cstdint>
#include <string_view>
#include <vector>

#include "rubrikon/working_text.h"

namespace rubrikon::grabber {

// A grabber word is a maximal run of these: digits, the hard sign ъ (0xFA),
// vowels and consonants.
bool is_word_char(std::uint8_t b);

// The accent a face carries, by its name upper-cased and compared whole:
// "IRMOLOGION ACUTE", "IRMOLOGION GRAVE", "IRMOLOGION CIRCUMFLEX", and the
// faces that join the breathing mark to an accent, "IRMOLOGION BRTHACUTE",
// "IRMOLOGION BRTHGRAVE", "IRMOLOGION BRTHCIRCUMFLEX". Any other face carries
// none.
enum class FaceAccent : std::int8_t {
  None,
  Acute,
  Grave,
  Circumflex,
  BrthAcute,
  BrthGrave,
  BrthCircumflex,
};
FaceAccent face_accent(std::string_view face);

// True for the three faces that join the breathing to an accent.
bool joins_breathing(FaceAccent a);
// The accent without the breathing: BrthGrave gives Grave; None stays None.
FaceAccent plain_accent(FaceAccent a);

// face_accent() of the characters of one text. A text of millions of
// characters has a few dozen formats, and an interned format never changes
// its face, so each format is classified once.
class FaceAccents {
 public:
  explicit FaceAccents(const WorkingText& text) : text_(text) {}
  FaceAccent at(int pos);

 private:
  const WorkingText& text_;
  std::vector<std::int8_t> memo_;  // per FormatId; -1: not classified yet
};

}  // namespace rubrikon::grabber
