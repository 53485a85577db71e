#include "rubrikon/grabber/grabbing.h"

#include <cstdint>
#include <string_view>

#include "rubrikon/char_classes.h"
#include "rubrikon/cp1251.h"

namespace rubrikon::grabber {

namespace {

constexpr std::uint8_t kHardSign = 0xFA;
constexpr std::uint8_t kIatSmall = 0xFD, kIatCapital = 0xDD;
constexpr char kPlainE = '\xE5';
// The "none" line is only written for words longer than this.
constexpr std::size_t kShortestNoneWord = 4;

enum class FaceKind : std::int8_t {
  Unknown = -1,
  Other,
  Acute,
  Grave,
  Circumflex,
  BreathingAccent,  // breathing and accent on one letter
};

struct FaceName {
  std::string_view upper;
  FaceKind kind;
};

// Compared with the face name upper-cased, whole.
constexpr FaceName kFaceNames[] = {
    {"IRMOLOGION ACUTE", FaceKind::Acute},
    {"IRMOLOGION GRAVE", FaceKind::Grave},
    {"IRMOLOGION CIRCUMFLEX", FaceKind::Circumflex},
    {"IRMOLOGION BRTHACUTE", FaceKind::BreathingAccent},
    {"IRMOLOGION BRTHGRAVE", FaceKind::BreathingAccent},
    {"IRMOLOGION BRTHCIRCUMFLEX", FaceKind::BreathingAccent},
};

// The type written into the line: the face name from its 12th character on
// ("Irmologion " is 11), lower-cased. The faces recognised differ only in
// case from these, so the type is the same for every spelling of the face.
std::string_view type_of(FaceKind kind) {
  switch (kind) {
    case FaceKind::Acute: return "acute";
    case FaceKind::Grave: return "grave";
    case FaceKind::Circumflex: return "circumflex";
    default: return {};
  }
}

// A text of millions of characters has a few dozen formats, and an interned
// format never changes its face: classify each format once.
class FaceKinds {
 public:
  explicit FaceKinds(const WorkingText& text) : text_(text) {}

  FaceKind at(int pos) {
    const FormatId id = text_.format_id_at(pos);
    if (id >= memo_.size()) memo_.resize(id + 1, FaceKind::Unknown);
    if (memo_[id] == FaceKind::Unknown) {
      const std::string upper = cp1251::uc(text_.face_at(pos));
      memo_[id] = FaceKind::Other;
      for (const auto& f : kFaceNames)
        if (upper == f.upper) memo_[id] = f.kind;
    }
    return memo_[id];
  }

 private:
  const WorkingText& text_;
  std::vector<FaceKind> memo_;
};

}  // namespace

Grabbed grabbing(const WorkingText& text, NoneAccents none, const GrabControl& control) {
  Grabbed out;
  const ByteSet word_chars = vowels() | consonants() | digits() | ByteSet{kHardSign};
  const ByteSet& vowel = vowels();
  FaceKinds faces(text);
  const int n = text.length();

  int p = 1;
  while (p <= n) {
    while (p <= n && !word_chars.contains(text.at(p))) ++p;
    if (p > n) break;

    const int s = p;
    std::string word;
    int accent_pos = 0, iat_pos = 0;
    std::string_view accent_type;
    for (; p <= n && word_chars.contains(text.at(p)); ++p) {
      const std::uint8_t c = text.at(p);
      if (vowel.contains(c)) {
        const FaceKind kind = faces.at(p);
        if (!type_of(kind).empty()) {
          accent_pos = p - s + 1;
          accent_type = type_of(kind);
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
        faces.at(s) != FaceKind::BreathingAccent) {
      accent_pos = 1;
      accent_type = "none";
    }
    if (accent_pos != 0) {
      out.accent.push_back(word + ' ' + std::to_string(accent_pos) + ' ' +
                           std::string(accent_type));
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
