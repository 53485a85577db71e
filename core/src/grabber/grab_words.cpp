#include "rubrikon/grabber/grab_words.h"

#include <string>

#include "rubrikon/char_classes.h"
#include "rubrikon/cp1251.h"

namespace rubrikon::grabber {

namespace {

constexpr std::uint8_t kHardSign = 0xFA;

struct FaceName {
  std::string_view upper;
  FaceAccent accent;
};

constexpr FaceName kFaceNames[] = {
    {"IRMOLOGION ACUTE", FaceAccent::Acute},           {"IRMOLOGION GRAVE", FaceAccent::Grave},
    {"IRMOLOGION CIRCUMFLEX", FaceAccent::Circumflex}, {"IRMOLOGION BRTHACUTE", FaceAccent::BrthAcute},
    {"IRMOLOGION BRTHGRAVE", FaceAccent::BrthGrave},   {"IRMOLOGION BRTHCIRCUMFLEX", FaceAccent::BrthCircumflex},
};

}  // namespace

bool is_word_char(std::uint8_t b) { return b == kHardSign || is_digit(b) || is_vowel(b) || is_consonant(b); }

FaceAccent face_accent(std::string_view face) {
  const std::string upper = cp1251::uc(face);
  for (const auto& f : kFaceNames)
    if (upper == f.upper) return f.accent;
  return FaceAccent::None;
}

bool joins_breathing(FaceAccent a) {
  return a == FaceAccent::BrthAcute || a == FaceAccent::BrthGrave || a == FaceAccent::BrthCircumflex;
}

FaceAccent plain_accent(FaceAccent a) {
  switch (a) {
    case FaceAccent::BrthAcute:
      return FaceAccent::Acute;
    case FaceAccent::BrthGrave:
      return FaceAccent::Grave;
    case FaceAccent::BrthCircumflex:
      return FaceAccent::Circumflex;
    default:
      return a;
  }
}

FaceAccent FaceAccents::at(int pos) {
  const FormatId id = text_.format_id_at(pos);
  if (id >= memo_.size()) memo_.resize(id + 1, -1);
  if (memo_[id] < 0) memo_[id] = static_cast<std::int8_t>(face_accent(text_.face_at(pos)));
  return static_cast<FaceAccent>(memo_[id]);
}

}  // namespace rubrikon::grabber
