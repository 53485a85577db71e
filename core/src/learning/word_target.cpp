#include "learning/word_target.h"

#include <cstdint>
#include <string_view>

#include "rubrikon/char_classes.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/grabber/grab_words.h"
#include "rubrikon/modern_letters.h"

namespace rubrikon::learning_detail {

namespace {

constexpr char kHardSign = '\xFA';
constexpr char kSmallE = '\xE5', kCapitalE = '\xC5';
constexpr char kSmallIat = '\xFD', kCapitalIat = '\xDD';
const std::string kPlainUpper = "IRMOLOGION";
const std::string kBreathingUpper = "IRMOLOGION BREATHING";

// What a letter of the collected word may become without a title line: the
// parallel letters from the letter bases, the decimal i from N--->i, and at
// the start of a word the special symbols. Page bytes, small letters.
struct Change {
  char written, collected;
  bool initial_only;
};
constexpr Change kChanges[] = {
    {'f', '\xF4', false},  // fita from ф
    {'v', '\xE2', false},  // igicsa from в
    {'v', '\xE8', false},  // igicsa from и
    {'w', '\xEE', false},  // omega from о
    {'s', '\xE7', false},  // zelo from з
    {'i', '\xE8', false},  // decimal i from и before a vowel
    {'o', '\xEE', true},   // omikron
    {'e', '\xE5', true},   // є
    {'u', '\xF3', true},   // оу
    {'z', '\xFF', true},   // ꙗ
};

bool reachable_change(char written, char collected, bool initial) {
  if (written == collected) return true;
  for (const auto& c : kChanges)
    if (c.written == written && c.collected == collected && (initial || !c.initial_only)) return true;
  return false;
}

std::string_view type_name(grabber::FaceAccent a) {
  switch (grabber::plain_accent(a)) {
    case grabber::FaceAccent::Acute:
      return "Acute";
    case grabber::FaceAccent::Grave:
      return "Grave";
    case grabber::FaceAccent::Circumflex:
      return "Circumflex";
    default:
      return {};
  }
}

bool is_letter(char c) {
  const auto b = static_cast<std::uint8_t>(c);
  return is_vowel(b) || is_consonant(b);
}

// The letter runs of `written` that the accent and iat stages see, with the
// accent at `accent` (0-based, -1: none) and the iats at `iats` (0-based).
std::vector<StageWord> stage_words(const std::string& written, int accent, std::string_view type,
                                   const std::vector<int>& iats) {
  std::vector<StageWord> out;
  const int n = static_cast<int>(written.size());
  for (int s = 0; s < n;) {
    if (!is_letter(written[static_cast<std::size_t>(s)])) {
      ++s;
      continue;
    }
    int e = s;
    while (e < n && is_letter(written[static_cast<std::size_t>(e)])) ++e;
    StageWord w;
    w.letters = written.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
    if (accent >= s && accent < e) {
      w.accent = accent - s + 1;
      w.accent_type = std::string(type);
    }
    for (int i : iats)
      if (i >= s && i < e) w.iats.push_back(i - s);
    out.push_back(std::move(w));
    s = e;
  }
  return out;
}

}  // namespace

std::string face_before_accents(const std::string& face) {
  const grabber::FaceAccent a = grabber::face_accent(face);
  if (a == grabber::FaceAccent::None) return face;
  return grabber::joins_breathing(a) ? "Irmologion Breathing" : "Irmologion";
}

WordTarget word_target(const Form& form) {
  WordTarget t;
  t.form = form;
  t.modern = modern_letters(form.bytes);
  t.collected = t.modern;
  if (!t.collected.empty()) {
    const auto last = static_cast<std::uint8_t>(t.collected.back());
    if (is_consonant(last) && last != 0xFC && last != 0xDC && last != 't' && last != 'T')
      t.collected.push_back(kHardSign);
  }

  const int n = static_cast<int>(form.bytes.size());
  int accent = -1;
  std::string_view type;
  std::vector<int> iats;
  std::vector<std::string> faces(form.faces.size());
  for (int i = 0; i < n; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    const grabber::FaceAccent a = grabber::face_accent(form.faces[ui]);
    if (a != grabber::FaceAccent::None) {
      accent = i;  // a later accent replaces an earlier one, as in the grabber
      type = type_name(a);
    }
    if (form.bytes[ui] == kSmallIat || form.bytes[ui] == kCapitalIat) iats.push_back(i);
    faces[ui] = face_before_accents(form.faces[ui]);
  }

  // Faces other than the plain one that the passes before the accents must
  // give; the breathing of a first letter comes from the breathing pass.
  std::vector<int> special;
  for (int i = 0; i < n; ++i) {
    const std::string upper = cp1251::uc(faces[static_cast<std::size_t>(i)]);
    if (upper != kPlainUpper && !(i == 0 && upper == kBreathingUpper)) special.push_back(i);
  }

  std::string before_iat = form.bytes;
  for (int i : iats) {
    char& c = before_iat[static_cast<std::size_t>(i)];
    c = c == kSmallIat ? kSmallE : kCapitalE;
  }
  if (special.empty() && before_iat.size() == t.collected.size()) {
    bool reachable = true;
    for (std::size_t i = 0; i < before_iat.size() && reachable; ++i)
      reachable = reachable_change(before_iat[i], t.collected[i], i == 0);
    if (reachable) {
      t.by_letters = before_iat;
      t.letter_stage_words = stage_words(before_iat, accent, type, iats);
    }
  }

  if (special.size() <= 1 && !t.collected.empty() && n > 0) {
    bases::TitleEntry e;
    e.word = t.collected;
    e.replacement = form.bytes;
    e.face_pos = special.empty() ? 1 : special[0] + 1;
    e.face = faces[static_cast<std::size_t>(e.face_pos - 1)];
    t.exception = std::move(e);
    t.exception_stage_words = stage_words(form.bytes, accent, type, {});
  }
  return t;
}

std::vector<StageWord> titled_stage_words(const Form& form) {
  const int n = static_cast<int>(form.bytes.size());
  int accent = -1;
  std::string_view type;
  std::vector<int> iats;
  std::string with_e = form.bytes;
  for (int i = 0; i < n; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    const std::string& face = form.faces[ui];
    const grabber::FaceAccent a = grabber::face_accent(face);
    if (a != grabber::FaceAccent::None) {
      accent = i;
      type = type_name(a);
    }
    if (form.bytes[ui] == kSmallIat || form.bytes[ui] == kCapitalIat) {
      iats.push_back(i);
      with_e[ui] = form.bytes[ui] == kSmallIat ? kSmallE : kCapitalE;
    }
  }
  std::vector<StageWord> out = stage_words(with_e, accent, type, iats);
  if (!iats.empty()) {
    // A title line may write the iat itself: the accent stage then meets
    // the word with it, and its chain ends at once.
    for (StageWord& w : stage_words(form.bytes, accent, type, {})) out.push_back(std::move(w));
  }
  for (StageWord& w : out) w.titled = true;
  return out;
}

}  // namespace rubrikon::learning_detail
