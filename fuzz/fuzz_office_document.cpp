// The Word and OpenDocument readers on arbitrary markup. The input's first
// byte picks the kind of document; the rest, split at the first NUL, is the
// body part (word/document.xml or content.xml) and the styles part, zipped
// as a word processor would. A reading either gives a working text or
// refuses the document with rubrikon::Error naming it; what it gives holds
// the working text's own rules (a CR only as the first half of CR LF) and
// comes back unchanged, character for character and format for format,
// through the Word writer and the reader again.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "rubrikon/error.h"
#include "rubrikon/office_document.h"
#include "rubrikon/working_text.h"
#include "rubrikon/zip_archive.h"

using namespace rubrikon;

namespace {

constexpr const char* kName = "fuzz.docx";

WorkingText read(const std::string& zipped) {
  try {
    return read_office_document(zipped, kName, PlainReading::Modern);
  } catch (const Error& e) {
    fuzz::check(e.path() == kName, "the error does not name the file: " + std::string(e.what()));
    throw;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const bool word = (bytes[0] & 1) == 0;
  const std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  const std::size_t nul = data.find('\0');
  const std::string body(data.substr(0, nul));
  const std::string styles(nul == std::string_view::npos ? std::string_view() : data.substr(nul + 1));
  std::string zipped = word ? zip::write_archive({{"word/document.xml", body}, {"word/styles.xml", styles}})
                            : zip::write_archive({{"mimetype", "application/vnd.oasis.opendocument.text", true},
                                                  {"content.xml", body},
                                                  {"styles.xml", styles}});
  WorkingText text;
  try {
    text = read(zipped);
  } catch (const Error&) {
    return 0;
  }
  fuzz::check_line_ends(text);

  WorkingText back;
  try {
    back = read(write_docx(text));
  } catch (const Error& e) {
    fuzz::fail("our own Word document does not read back: " + std::string(e.what()));
  }
  fuzz::check(back.length() == text.length(), "the text read back has " + std::to_string(back.length()) +
                                                  " characters instead of " + std::to_string(text.length()));
  for (int p = 1; p <= text.length(); ++p) {
    if (back.unicode_at(p) != text.unicode_at(p))
      fuzz::fail("character " + std::to_string(p) + " comes back as U+" + std::to_string(back.unicode_at(p)) +
                 " instead of U+" + std::to_string(text.unicode_at(p)));
    if (!(back.format_at(p) == text.format_at(p)))
      fuzz::fail("character " + std::to_string(p) + " comes back in another format (face " +
                 fuzz::show(back.face_at(p)) + " instead of " + fuzz::show(text.face_at(p)) + ")");
    if (back.stress_mark_at(p) != text.stress_mark_at(p))
      fuzz::fail("the stress flag of character " + std::to_string(p) + " changed");
  }
  return 0;
}
