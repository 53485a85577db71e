// The eight automatic stages one after another (breathing to automatic iat)
// over a fuzzed text with the fixed bases of fixed_bases.h, and what they
// hand to the manual stages.
//
// Input: one byte for the omikron setting (its low bit), then the text as
// page bytes. The chain must end, with the text's line ends still CR LF
// pairs, or with the conversion error of the one malformed accent-base line;
// every face it gives must be one the bases and the passes name; and every
// line of "prom.txt" and "prom2.txt" must read back and name a whole word
// of the text at its start: the manual stages place their answers there.
// The iat stage runs after the accent stage has listed its words, so a
// "prom.txt" word may meet iat letters in the text where it has е or Е.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fixed_bases.h"
#include "fuzz_support.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/char_classes.h"
#include "rubrikon/conversion.h"
#include "rubrikon/error.h"
#include "rubrikon/manual/unplaced_words.h"
#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"

using namespace rubrikon;

namespace {

constexpr std::uint8_t kSmallIat = 0xFD, kCapitalIat = 0xDD;

bool is_letter(std::uint8_t b) { return is_vowel(b) || is_consonant(b); }

const std::set<std::string>& known_faces() {
  static const std::set<std::string> faces = [] {
    std::set<std::string> f = {"Irmologion", "Irmologion Breathing", "Irmologion SimplexTitled", "Irmologion Titled"};
    // The accent faces of the accent base's types (its line of an unknown type is passed over).
    for (const char* type : {"Acute", "Grave", "Circumflex", "acute"}) {
      f.insert(std::string("Irmologion ") + type);
      f.insert(std::string("Irmologion Brth") + type);
    }
    return f;
  }();
  return faces;
}

// Checks that `word` stands at `start` as a whole word: a maximal run of
// letters. (The messages are built only for a failure: this runs for every
// listed word of the whole corpus fixture.)
void check_listed(const WorkingText& text, const manual::UnplacedWord& w, bool iat_may_follow, const char* list) {
  const int len = static_cast<int>(w.word.size());
  auto where = [&] { return std::string(list) + " line " + fuzz::show(w.word) + " " + std::to_string(w.start); };
  if (!(len >= 2 && w.start >= 1 && w.start + len - 1 <= text.length())) fuzz::fail(where() + ": outside the text");
  for (int i = 0; i < len; ++i) {
    const auto listed = static_cast<std::uint8_t>(w.word[static_cast<std::size_t>(i)]);
    const std::uint8_t now = text.at(w.start + i);
    if (now != listed && !(iat_may_follow && (now == kSmallIat || now == kCapitalIat)))
      fuzz::fail(where() + ": the text has " +
                 fuzz::show(text.text().substr(static_cast<std::size_t>(w.start - 1), static_cast<std::size_t>(len))));
  }
  if (w.start > 1 && is_letter(text.at(w.start - 1))) fuzz::fail(where() + ": not the start of a word");
  if (w.start + len <= text.length() && is_letter(text.at(w.start + len))) fuzz::fail(where() + ": not a whole word");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const bases::TitleList& list = fuzz::fixed_bases();
  const auto& dir = fuzz::ScratchDir::get();

  WorkingText text;
  const FormatId plain = text.formats().intern(CharFormat{"Irmologion", 24, false, false, false, {}});
  for (std::size_t i = 1; i < size; ++i) {
    const char c = static_cast<char>(bytes[i]);
    text.append_bytes(c == '\r' || c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1), plain);
  }

  Settings settings;
  settings.omikron_placing = (bytes[0] & 1) != 0;
  PassContext ctx;
  ctx.settings = &settings;
  ctx.database = dir.database();
  try {
    convert_automatic(text, ctx, list);
  } catch (const Error& e) {
    fuzz::check(e.message() == "'x' is not a valid integer value" && e.path() == dir.file(bases::kAccentBase),
                std::string("the chain failed: ") + e.what());
    return 0;
  }

  for (int p = 1; p <= text.length(); ++p) {
    if (text.at(p) == '\r' && !(p < text.length() && text.at(p + 1) == '\n'))
      fuzz::fail("a CR without LF at " + std::to_string(p));
    if (!known_faces().contains(text.face_at(p)))
      fuzz::fail("character " + std::to_string(p) + " has the face " + fuzz::show(text.face_at(p)));
  }
  try {
    for (const auto& w : manual::read_unplaced_words(dir.file(bases::kAccentUnplaced)))
      check_listed(text, w, true, "prom.txt");
    for (const auto& w : manual::read_unplaced_words(dir.file(bases::kIatUnplaced)))
      check_listed(text, w, false, "prom2.txt");
  } catch (const Error& e) {
    fuzz::fail(std::string("a list the stages wrote does not read back: ") + e.what());
  }
  return 0;
}
