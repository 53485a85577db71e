#include "office/office_runs.h"

#include "rubrikon/cp1251.h"
#include "rubrikon/typed_text.h"
#include "rubrikon/unicode/church_slavonic_reader.h"
#include "rubrikon/utf8.h"

namespace rubrikon::office {

void RunText::add(std::u32string_view chars, const CharFormat& format) {
  std::size_t from = 0;
  while (from < chars.size()) {
    std::size_t end = from;
    while (end < chars.size() && chars[end] != U'\r' && chars[end] != U'\n') ++end;
    if (end > from) {
      if (pieces.empty() || pieces.back().line_end || !(pieces.back().format == format))
        pieces.push_back({{}, format, false});
      pieces.back().chars.append(chars.substr(from, end - from));
    }
    if (end == chars.size()) break;
    // CR LF is one line end.
    if (chars[end] == U'\r' && end + 1 < chars.size() && chars[end + 1] == U'\n') ++end;
    line_end(format);
    from = end + 1;
  }
}

void RunText::add_utf8(std::string_view utf8, const CharFormat& format) { add(utf8::decode_replacing(utf8), format); }

void RunText::line_end(const CharFormat& format) { pieces.push_back({{}, format, true}); }

WorkingText to_working_text(const RunText& runs, PlainReading reading, LoadReport* report) {
  if (report) *report = {};
  bool church_slavonic = reading == PlainReading::ChurchSlavonic;
  if (reading == PlainReading::Detect) {
    std::u32string other;
    for (const RunText::Piece& p : runs.pieces)
      if (!p.line_end && !is_irmologion(p.format.face)) other += p.chars;
    church_slavonic = unicode::looks_like_church_slavonic(other);
  }

  WorkingText text;
  std::size_t chars = 0;
  for (const RunText::Piece& p : runs.pieces) chars += p.line_end ? 2 : p.chars.size();
  text.reserve(chars);
  unicode::ReadCounts counts;
  for (const RunText::Piece& p : runs.pieces) {
    const FormatId format = text.formats().intern(p.format);
    if (p.line_end && church_slavonic && !is_irmologion(p.format.face)) {
      counts += unicode::append_church_slavonic(text, U"\r\n", format);
    } else if (p.line_end) {
      text.append(U'\r', format);
      text.append(U'\n', format);
    } else if (is_irmologion(p.format.face)) {
      for (const char32_t ch : p.chars)
        text.append(ch >= 0xF000 && ch <= 0xF0FF ? cp1251::to_unicode(static_cast<unsigned char>(ch - 0xF000)) : ch,
                    format);
    } else if (church_slavonic) {
      counts += unicode::append_church_slavonic(text, p.chars, format);
    } else {
      for (const char32_t ch : p.chars) append_typed(text, ch, format);
    }
  }
  if (report) {
    report->church_slavonic = church_slavonic;
    report->counts = counts;
    report->left_out = runs.left_out;
  }
  return text;
}

}  // namespace rubrikon::office
