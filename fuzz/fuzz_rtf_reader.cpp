// The RTF reader on arbitrary bytes. It must either give a working text or
// refuse the document with rubrikon::Error (the system's message, the name
// and a line); nothing else may escape. What it gives must hold the working
// text's own rules (a CR only as the first half of CR LF) and must come back
// unchanged, character for character and format for format, through our
// writer and the reader again: a document that loads but does not save
// faithfully would lose the user's text at "Save". The one change allowed:
// a face of the Irmologion family spelt in another letter case is saved in
// the family's own spelling.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/error.h"
#include "rubrikon/working_text.h"

using namespace rubrikon;

namespace {

constexpr const char* kName = "fuzz.rtf";

std::string describe(const CharFormat& f) {
  std::string s = "face " + fuzz::show(f.face) + " size " + std::to_string(f.half_points);
  if (f.bold) s += " bold";
  if (f.italic) s += " italic";
  if (f.underline) s += " underline";
  if (f.color)
    s += " colour " + std::to_string(f.color->r) + "," + std::to_string(f.color->g) + "," + std::to_string(f.color->b);
  return s;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (cp1251::uc(std::string(1, a[i])) != cp1251::uc(std::string(1, b[i]))) return false;
  return true;
}

// A face of the Irmologion family read in another letter case is saved as
// the family spells its faces: the same face but for case, spelt
// "Irmologion ...", and everything else about the format alike.
bool family_spelling(const CharFormat& back, const CharFormat& read) {
  CharFormat respelt = read;
  respelt.face = back.face;
  return respelt == back && back.face != read.face && same_ignoring_case(back.face, read.face) &&
         back.face.starts_with("Irmologion");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view data(reinterpret_cast<const char*>(bytes), size);
  WorkingText text;
  try {
    text = read_rtf(data, kName);
  } catch (const Error& e) {
    fuzz::check(e.message() == "Invalid rich-text document", "unexpected message: " + std::string(e.what()));
    fuzz::check(e.path() == kName && e.line() >= 1, "the error does not say where: " + std::string(e.what()));
    return 0;
  }
  fuzz::check_line_ends(text);

  const std::string saved = write_rtf(text);
  WorkingText back;
  try {
    back = read_rtf(saved, kName);
  } catch (const Error& e) {
    fuzz::fail("our own RTF does not read back: " + std::string(e.what()) + "\n" + saved);
  }
  fuzz::check(back.length() == text.length(), "the text read back has " + std::to_string(back.length()) +
                                                  " characters instead of " + std::to_string(text.length()));
  // (The messages are built only for a failure: this runs for every
  // character of the corpus fixture.)
  for (int p = 1; p <= text.length(); ++p) {
    if (back.unicode_at(p) != text.unicode_at(p))
      fuzz::fail("character " + std::to_string(p) + " comes back as U+" + std::to_string(back.unicode_at(p)) +
                 " instead of U+" + std::to_string(text.unicode_at(p)));
    if (!(back.format_at(p) == text.format_at(p)) && !family_spelling(back.format_at(p), text.format_at(p)))
      fuzz::fail("character " + std::to_string(p) + " comes back in " + describe(back.format_at(p)) + " instead of " +
                 describe(text.format_at(p)));
  }
  // What was read back saves and reads again exactly: the family's spelling
  // is where the faces settle.
  const WorkingText again = read_rtf(write_rtf(back), kName);
  fuzz::check(again.length() == back.length(), "a second save changed the length of the text");
  for (int p = 1; p <= back.length(); ++p)
    if (!(again.format_at(p) == back.format_at(p)) || again.unicode_at(p) != back.unicode_at(p))
      fuzz::fail("character " + std::to_string(p) + " changed in a second save: " + describe(again.format_at(p)) +
                 " instead of " + describe(back.format_at(p)));
  return 0;
}
