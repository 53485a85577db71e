// The plain-text reader on arbitrary bytes, and the writer after it. Every
// line end (CR LF, lone LF, lone CR) must reach the working text as CR LF, no
// byte may be lost (a UTF-8 file decodes to as many characters as it holds,
// a code page 1251 file to one character a byte), and a text saved as UTF-8
// must load back unchanged (a U+FEFF, which the readers drop wherever it
// stands, can be in no text).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "rubrikon/document.h"
#include "rubrikon/working_text.h"

using namespace rubrikon;

namespace {

// Characters of the file once each line end counts as the two of CR LF.
std::size_t expected_length(std::u32string_view chars) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == U'\r' || chars[i] == U'\n') {
      if (chars[i] == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n') ++i;
      n += 2;
    } else {
      ++n;
    }
  }
  return n;
}

// The letter without the accent it carries in itself.
char32_t plain_letter(char32_t c) {
  switch (c) {
    case U'\u0451':
    case U'\u0450':
      return U'\u0435';  // ё ѐ
    case U'\u0401':
    case U'\u0400':
      return U'\u0415';  // Ё Ѐ
    case U'\u045D':
      return U'\u0438';  // ѝ
    case U'\u040D':
      return U'\u0418';  // Ѝ
    default:
      return c;
  }
}

// Where two texts part, for a failure message.
std::string difference(std::u32string_view got, std::u32string_view want) {
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  const auto at = [](std::u32string_view t, std::size_t k) {
    return k < t.size() ? "U+" + std::to_string(static_cast<std::uint32_t>(t[k])) : std::string("the end");
  };
  return "at character " + std::to_string(i + 1) + " " + at(got, i) + " instead of " + at(want, i) + " (" +
         std::to_string(got.size()) + " characters instead of " + std::to_string(want.size()) + ")";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view data(reinterpret_cast<const char*>(bytes), size);
  const WorkingText text = read_plain_text(data);

  const int n = text.length();
  for (int p = 1; p <= n; ++p) {
    const char32_t c = text.unicode_at(p);
    if (c == U'\r') fuzz::check(p < n && text.unicode_at(p + 1) == U'\n', "a CR without LF at " + std::to_string(p));
    if (c == U'\n') fuzz::check(p > 1 && text.unicode_at(p - 1) == U'\r', "an LF without CR at " + std::to_string(p));
  }

  // The page-1251 save writes one byte per character; line ends stay CR LF.
  const std::string cp = write_plain_text(text, TextEncoding::Cp1251);
  fuzz::check(cp.size() == static_cast<std::size_t>(n), "the code page 1251 save has " + std::to_string(cp.size()) +
                                                            " bytes for " + std::to_string(n) + " characters");

  // Loading what was saved as UTF-8 gives the text again.
  const std::string utf8 = write_plain_text(text, TextEncoding::Utf8);
  // It is read back as modern letters, whatever the first reading took the
  // text for: the save holds the working text's own characters, and a typed
  // stress mark goes back as U+0301 after its letter. A letter that carries
  // its accent in itself (ё, ѐ, ѝ, which only a Church Slavonic reading
  // keeps) comes back as its plain letter with the stress flag.
  const WorkingText back = read_plain_text(utf8, PlainReading::Modern);
  std::u32string want;
  std::vector<bool> want_marks;
  for (int p = 1; p <= n; ++p) {
    const char32_t c = text.unicode_at(p);
    const char32_t plain = plain_letter(c);
    want.push_back(plain);
    want_marks.push_back(text.stress_mark_at(p) || plain != c);
  }
  fuzz::check(back.unicode_text() == want,
              "the UTF-8 save does not load back as the same text: " + difference(back.unicode_text(), want));
  for (int p = 1; p <= back.length(); ++p)
    if (back.stress_mark_at(p) != want_marks[static_cast<std::size_t>(p - 1)])
      fuzz::fail("the stress mark of character " + std::to_string(p) + " did not load back");
  // A text that loads as page 1251 has one character per byte apart from
  // line ends; the count of its characters says no byte went missing.
  if (!data.starts_with("\xEF\xBB\xBF")) {
    std::u32string as_page;
    bool all_ascii = true;
    for (char c : data) {
      as_page.push_back(static_cast<unsigned char>(c));
      all_ascii = all_ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (all_ascii)
      fuzz::check(static_cast<std::size_t>(n) == expected_length(as_page), "an ASCII file lost characters");
  }
  return 0;
}
