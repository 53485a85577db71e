#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/typed_text.h"
#include "rubrikon/utf8.h"

namespace rubrikon {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool has_non_ascii(std::string_view data) {
  for (char c : data)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// Appends the characters with every line end (CR LF, lone LF, lone CR) as CR LF.
template <class Chars>
void append_lines(WorkingText& text, const Chars& chars, FormatId format) {
  const std::size_t n = chars.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t ch = chars[i];
    if (ch == U'\r' || ch == U'\n') {
      text.append(U'\r', format);
      text.append(U'\n', format);
      if (ch == U'\r' && i + 1 < n && chars[i + 1] == U'\n') ++i;
    } else {
      append_typed(text, ch, format);
    }
  }
}

}  // namespace

WorkingText read_plain_text(std::string_view data, PlainReading reading, LoadReport* report) {
  WorkingText text;
  const FormatId format = text.typing_format();
  if (report) *report = {};
  // Unicode text goes through here: Church Slavonic to its reader.
  auto append_unicode = [&](const std::u32string& chars) {
    if (reading == PlainReading::ChurchSlavonic ||
        (reading == PlainReading::Detect && unicode::looks_like_church_slavonic(chars))) {
      const unicode::ReadCounts counts = unicode::append_church_slavonic(text, chars, format);
      if (report) *report = {true, counts};
    } else {
      append_lines(text, chars, format);
    }
  };
  if (data.starts_with(kBom)) {
    append_unicode(utf8::decode(data.substr(kBom.size())));
  } else if (has_non_ascii(data) && utf8::is_valid(data)) {
    append_unicode(utf8::decode(data));
  } else {
    std::u32string chars;
    chars.reserve(data.size());
    for (char c : data) chars.push_back(cp1251::to_unicode(static_cast<unsigned char>(c)));
    // A code-page text is never taken for Unicode Church Slavonic unless asked.
    if (reading == PlainReading::ChurchSlavonic)
      append_unicode(chars);
    else
      append_lines(text, chars, format);
  }
  return text;
}

std::string write_plain_text(const WorkingText& text, TextEncoding encoding) {
  std::string out;
  const int n = text.length();
  out.reserve(static_cast<std::size_t>(n) * (encoding == TextEncoding::Utf8 ? 2 : 1));
  for (int p = 1; p <= n; ++p) {
    char32_t ch = text.unicode_at(p);
    if (encoding == TextEncoding::Utf8) {
      utf8::append(out, ch);
    } else {
      // The page cannot hold what it lacks; the marker byte is the one honest choice
      // a single-byte file allows, and a UTF-8 save keeps everything.
      out.push_back(static_cast<char>(cp1251::byte_for(ch)));
    }
  }
  return out;
}

}  // namespace rubrikon
