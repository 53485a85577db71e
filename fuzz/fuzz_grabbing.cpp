// The base grabber's scan over a fuzzed hand-accented text. Every record it
// gives must be a base line the accent and iat stages can use and must say
// what the text says: the word as the text has it at the record's start
// (ъ left out, iat letters as е), a position inside that word on a vowel with
// an accent face (or an iat letter), and a "none" line only for a word of
// more than three letters with the check box on and no accent on a vowel
// (an accent face on a consonant is a slip of the hand that means nothing).
//
// Input: one byte for the check box (its low bit), then the text as page
// bytes; the bytes 0x01 to 0x06 are not text but give the next character a
// face: Acute, Grave, Circumflex, BrthAcute, and a case variant and a near
// miss of the accent faces ("IRMOLOGION grave", "Irmologion Acute2").

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "reference.h"
#include "rubrikon/char_classes.h"
#include "rubrikon/grabber/grab_words.h"
#include "rubrikon/grabber/grabbing.h"
#include "rubrikon/working_text.h"

using namespace rubrikon;
namespace ref = rubrikon::fuzz::reference;

namespace {

constexpr std::uint8_t kHardSign = 0xFA, kIatSmall = 0xFD, kIatCapital = 0xDD, kPlainE = 0xE5;
const char* const kFaces[] = {"Irmologion Acute",     "Irmologion Grave", "Irmologion Circumflex",
                              "Irmologion BrthAcute", "IRMOLOGION grave", "Irmologion Acute2"};

bool accent_face(const std::string& face) {
  const auto a = grabber::face_accent(face);
  return a == grabber::FaceAccent::Acute || a == grabber::FaceAccent::Grave || a == grabber::FaceAccent::Circumflex;
}

struct TextWord {
  std::string bytes;   // as the text has it
  std::string record;  // ъ left out, iat letters as е
};

// The grabber word of the text at `start`, which must begin one.
TextWord word_at(const WorkingText& t, int start, const std::string& where) {
  fuzz::check(start >= 1 && start <= t.length() && grabber::is_word_char(t.at(start)) &&
                  (start == 1 || !grabber::is_word_char(t.at(start - 1))),
              where + ": no word starts at " + std::to_string(start));
  TextWord w;
  for (int p = start; p <= t.length() && grabber::is_word_char(t.at(p)); ++p) {
    const std::uint8_t c = t.at(p);
    w.bytes.push_back(static_cast<char>(c));
    if (c == kIatSmall || c == kIatCapital)
      w.record.push_back(static_cast<char>(kPlainE));
    else if (c != kHardSign)
      w.record.push_back(static_cast<char>(c));
  }
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const auto none = (bytes[0] & 1) ? grabber::NoneAccents::Record : grabber::NoneAccents::Skip;
  WorkingText text;
  const FormatId plain = text.formats().intern(CharFormat{"Irmologion", 24, false, false, false, {}});
  FormatId next = plain;
  for (std::size_t i = 1; i < size; ++i) {
    const std::uint8_t b = bytes[i];
    if (b >= 1 && b <= 6) {
      next = text.formats().with_face(plain, kFaces[b - 1]);
      continue;
    }
    const char c = static_cast<char>(b);
    text.append_bytes(c == '\r' || c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1), next);
    next = plain;
  }

  const grabber::Grabbed g = grabbing(text, none);
  fuzz::check(g.accent.size() == g.accent_starts.size() && g.iat.size() == g.iat_starts.size(),
              "records and starts differ in number");

  for (std::size_t i = 0; i < g.accent.size(); ++i) {
    const std::string where = "accent record " + fuzz::show(g.accent[i]);
    const auto [word, rest] = ref::split(g.accent[i]);
    const auto [pos_text, type] = ref::split(rest);
    const auto pos = ref::integer(pos_text);
    const TextWord w = word_at(text, g.accent_starts[i], where);
    fuzz::check(!word.empty() && word == w.record, where + ": the text has " + fuzz::show(w.bytes));
    fuzz::check(pos && *pos >= 1 && *pos <= static_cast<int>(w.bytes.size()), where + ": bad position");
    const int at = g.accent_starts[i] + *pos - 1;
    if (type == "none") {
      fuzz::check(none == grabber::NoneAccents::Record && *pos == 1 && w.record.size() > 3,
                  where + ": a none line it should not write");
      for (int p = g.accent_starts[i]; p < g.accent_starts[i] + static_cast<int>(w.bytes.size()); ++p)
        fuzz::check(!is_vowel(text.at(p)) || !accent_face(text.face_at(p)), where + ": the word has an accent");
    } else {
      fuzz::check(type == "acute" || type == "grave" || type == "circumflex", where + ": bad type");
      fuzz::check(is_vowel(text.at(at)) && accent_face(text.face_at(at)),
                  where + ": no accented vowel at " + std::to_string(at));
    }
  }
  for (std::size_t i = 0; i < g.iat.size(); ++i) {
    const std::string where = "iat record " + fuzz::show(g.iat[i]);
    const auto [word, pos_text] = ref::split(g.iat[i]);
    const auto pos = ref::integer(pos_text);
    const TextWord w = word_at(text, g.iat_starts[i], where);
    fuzz::check(!word.empty() && word == w.record, where + ": the text has " + fuzz::show(w.bytes));
    fuzz::check(pos && *pos >= 1 && *pos <= static_cast<int>(w.bytes.size()), where + ": bad position");
    const std::uint8_t c = text.at(g.iat_starts[i] + *pos - 1);
    fuzz::check(c == kIatSmall || c == kIatCapital, where + ": no iat letter there");
  }
  return 0;
}
