#include "rubrikon/grabber/grabbing.h"

#include <cstdint>
#include <string_view>

#include "rubrikon/char_classes.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/grabber/grab_words.h"

namespace rubrikon::grabber {

namespace {

constexpr std::uint8_t kHardSign = 0xFA;
constexpr std::uint8_t kIatSmall = 0xFD, kIatCapital = 0xDD;
constexpr char kPlainE = '\xE5';
// The "none" line is only written for words longer than this.
constexpr std::size_t kShortestNoneWord = 4;

// The type written into the line: the face name from its 12th character on
// ("Irmologion " is 11), lower-cased. The faces recognised differ only in
// case from these, so the type is the same for every spelling of the face.
// The faces that join the breathing to an accent give no type.
std::string_view type_of(FaceAccent accent) {
  switch (accent) {
    case FaceAccent::Acute:
      return "acute";
    case FaceAccent::Grave:
      return "grave";
    case FaceAccent::Circumflex:
      return "circumflex";
    default:
      return {};
  }
}

}  // namespace

Grabbed grabbing(const WorkingText& text, NoneAccents none, const GrabControl& control) {
  Grabbed out;
  const ByteSet& vowel = vowels();
  FaceAccents faces(text);
  const int n = text.length();

  int p = 1;
  while (p <= n) {
    while (p <= n && !is_word_char(text.at(p))) ++p;
    if (p > n) break;

    const int s = p;
    std::string word;
    int accent_pos = 0, iat_pos = 0;
    std::string_view accent_type;
    for (; p <= n && is_word_char(text.at(p)); ++p) {
      const std::uint8_t c = text.at(p);
      if (vowel.contains(c)) {
        const std::string_view type = type_of(faces.at(p));
        if (!type.empty()) {
          accent_pos = p - s + 1;
          accent_type = type;
        }
      }
      if (c == kIatSmall || c == kIatCapital) {
        iat_pos = p - s + 1;
        word.push_back(kPlainE);
      } else if (c != kHardSign) {
        word.push_back(static_cast<char>(c));
      }
    }

    if (accent_pos == 0 && none == NoneAccents::Record && word.size() >= kShortestNoneWord &&
        !joins_breathing(faces.at(s))) {
      accent_pos = 1;
      accent_type = "none";
    }
    if (accent_pos != 0) {
      out.accent.push_back(word + ' ' + std::to_string(accent_pos) + ' ' + std::string(accent_type));
      out.accent_starts.push_back(s);
    }
    if (iat_pos != 0) {
      out.iat.push_back(word + ' ' + std::to_string(iat_pos));
      out.iat_starts.push_back(s);
    }

    if (control.progress) control.progress(p, n);
    if (control.stop_requested && control.stop_requested()) break;
  }
  return out;
}

}  // namespace rubrikon::grabber
