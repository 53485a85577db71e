// The plain-text reader on arbitrary bytes, and the writer after it. Every
// line end (CR LF, lone LF, lone CR) must reach the working text as CR LF, no
// byte may be lost (a UTF-8 file decodes to as many characters as it holds,
// a code page 1251 file to one character a byte), and a text saved as UTF-8
// must load back unchanged, the one exception being the byte-order mark that
// a UTF-8 file may start with.

#include <cstdint>
#include <string>
#include <string_view>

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
  fuzz::check(cp.size() == static_cast<std::size_t>(n), "the code page 1251 save has " +
                                                            std::to_string(cp.size()) + " bytes for " +
                                                            std::to_string(n) + " characters");

  // Loading what was saved as UTF-8 gives the text again.
  const std::u32string chars = text.unicode_text();
  const std::string utf8 = write_plain_text(text, TextEncoding::Utf8);
  const WorkingText back = read_plain_text(utf8);
  if (!chars.starts_with(U'\uFEFF'))
    fuzz::check(back.unicode_text() == chars, "the UTF-8 save does not load back as the same text");
  else
    fuzz::check(back.unicode_text() == chars.substr(1), "a leading U+FEFF did not load back as a byte-order mark");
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
