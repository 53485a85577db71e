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
  // Room for every character at once, a lone line end counting two.
  std::size_t lone_ends = 0;
  for (std::size_t i = 0; i < n; ++i)
    if ((chars[i] == U'\r' && (i + 1 >= n || chars[i + 1] != U'\n')) ||
        (chars[i] == U'\n' && (i == 0 || chars[i - 1] != U'\r')))
      ++lone_ends;
  text.reserve(static_cast<std::size_t>(text.length()) + n + lone_ends);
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

// The characters of code-page bytes, decoded as they are read: a copy of the
// text as 32-bit characters would cost four bytes a character more.
struct PageChars {
  std::string_view bytes;
  std::size_t size() const { return bytes.size(); }
  char32_t operator[](std::size_t i) const { return cp1251::to_unicode(static_cast<unsigned char>(bytes[i])); }
};

// Valid UTF-8 but for a few bad sequences (one damaged byte, a character cut
// at the end). Code page 1251 text is never that: nearly each of its letters
// breaks UTF-8, and a good sequence in it is a rare accident.
bool mostly_utf8(std::string_view data) {
  const utf8::Survey s = utf8::survey(data, utf8::BadOffsets::Count);
  return s.multibyte > 0 && s.bad_count * 2 <= s.multibyte;
}

std::vector<LoadReport::BadSequence> bad_sequences(std::string_view data, std::size_t from) {
  std::vector<LoadReport::BadSequence> out;
  int line = 1;
  std::size_t counted = 0;
  for (const std::size_t offset : utf8::survey(data.substr(from)).bad) {
    const std::size_t at = from + offset;
    for (; counted < at; ++counted)
      if (data[counted] == '\n' || (data[counted] == '\r' && (counted + 1 >= data.size() || data[counted + 1] != '\n')))
        ++line;
    out.push_back({line, at});
  }
  return out;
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
      if (report) {
        report->church_slavonic = true;
        report->counts = counts;
      }
    } else {
      append_lines(text, chars, format);
    }
  };
  if (data.starts_with("\xFF\xFE") || data.starts_with("\xFE\xFF")) {
    append_unicode(utf8::decode_utf16(data.substr(2), data[0] == '\xFF'));
  } else if (data.starts_with(kBom)) {
    append_unicode(utf8::decode_replacing(data.substr(kBom.size())));
    if (report) report->bad_utf8 = bad_sequences(data, kBom.size());
  } else if (has_non_ascii(data) && (utf8::is_valid(data) || mostly_utf8(data))) {
    append_unicode(utf8::decode_replacing(data));
    if (report) report->bad_utf8 = bad_sequences(data, 0);
  } else {
    // A code-page text is never taken for Unicode Church Slavonic unless asked.
    if (reading == PlainReading::ChurchSlavonic) {
      std::u32string chars;
      chars.reserve(data.size());
      for (char c : data) chars.push_back(cp1251::to_unicode(static_cast<unsigned char>(c)));
      append_unicode(chars);
    } else {
      append_lines(text, PageChars{data}, format);
    }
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
      // A typed stress mark goes back as U+0301, unless its letter is in an
      // Irmologion face (converted text, where the face draws the accent).
      if (text.stress_mark_at(p) && !is_irmologion(text.face_at(p))) utf8::append(out, kStressMark);
    } else {
      // The page cannot hold what it lacks; the marker byte is the one honest choice
      // a single-byte file allows, and a UTF-8 save keeps everything.
      out.push_back(static_cast<char>(cp1251::byte_for(ch)));
    }
  }
  return out;
}

}  // namespace rubrikon
