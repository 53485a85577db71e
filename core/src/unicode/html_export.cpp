#include "rubrikon/unicode/html_export.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "markup.h"
#include "rubrikon/unicode/church_slavonic.h"
#include "rubrikon/utf8.h"

namespace rubrikon::unicode {
namespace {

// The page's font comes first; Noto Serif, after it, covers every letter and
// mark the export writes (U+1C82 included) where that font is missing; Old
// Standard TT sets breathing and accent side by side in the traditional way
// but lacks the narrow o, which the browser then takes from the next face.
constexpr std::string_view kHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"cu\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<title>";
constexpr std::string_view kStyle =
    "</title>\n"
    "<style>\n"
    "body { font-family: \"";
constexpr std::string_view kFonts =
    "\", \"Noto Serif\", \"Old Standard TT\", serif; font-size: 20px; "
    "line-height: 1.6; margin: 2em; }\n"
    "p { margin: 0 0 0.4em 0; }\n"
    "span.check { text-decoration: underline wavy #e06000; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n";
constexpr std::string_view kTail = "</body>\n</html>\n";

// The inline style of a format; empty when it has nothing beyond the page's own.
std::string style_of(const CharFormat& f) {
  std::string s;
  if (f.color) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", f.color->r, f.color->g, f.color->b);
    s += "color:";
    s += hex;
    s += ';';
  }
  if (f.bold) s += "font-weight:bold;";
  if (f.italic) s += "font-style:italic;";
  if (f.underline) s += "text-decoration:underline;";
  return s;
}

}  // namespace

namespace {

// Byte offsets in `utf8` of the UTF-16 offsets `units` (rising).
std::vector<std::size_t> byte_offsets(const std::string& utf8, const std::vector<int>& units) {
  std::vector<std::size_t> out;
  std::size_t b = 0;
  int u = 0;
  for (const int want : units) {
    while (u < want && b < utf8.size()) {
      const auto lead = static_cast<unsigned char>(utf8[b]);
      const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      u += n == 4 ? 2 : 1;
      b = std::min(utf8.size(), b + n);
    }
    out.push_back(b);
  }
  return out;
}

}  // namespace

std::string to_html(const WorkingText& text, std::string_view title, std::string_view font) {
  return to_html(text, title, font, {});
}

std::string to_html(const WorkingText& text, std::string_view title, std::string_view font,
                    const std::vector<CheckMark>& marks_in) {
  std::vector<CheckMark> marks;
  for (const CheckMark& m : marks_in)
    if (m.length > 0 && m.start >= 1 && m.start <= text.length()) marks.push_back(m);
  std::sort(marks.begin(), marks.end(), [](const CheckMark& a, const CheckMark& b) { return a.start < b.start; });
  std::size_t next_mark = 0;
  std::string out;
  out.reserve(static_cast<std::size_t>(text.length()) * 2 + 512);
  out += kHead;
  // A file name is bytes; one that is not UTF-8 (a byte 0xFF) has each bad
  // sequence shown as U+FFFD, so that the page stays UTF-8.
  std::string title_text;
  for (const char32_t ch : utf8::decode_replacing(title)) utf8::append(title_text, ch);
  markup::append_xml_escaped(out, title_text);
  out += kStyle;
  out += font;  // a page font name has no quote or backslash (is_page_font_name)
  out += kFonts;

  // Runs differ by face far more often than by style; neighbours with one
  // style share a span, so a letter and its accented neighbour are not split.
  std::vector<std::optional<std::string>> styles(text.formats().size());
  auto style = [&](FormatId id) -> const std::string& {
    auto& s = styles[id];
    if (!s) s = style_of(text.formats().get(id));
    return *s;
  };

  for (const Paragraph& para : paragraphs(text)) {
    out += "<p>";
    if (para.runs.empty()) out += "<br>";
    const int end = para.first + para.length;
    while (next_mark < marks.size() && marks[next_mark].start + marks[next_mark].length <= para.first) ++next_mark;
    if (next_mark < marks.size() && marks[next_mark].start < end && !para.runs.empty()) {
      // Character by character: each in its style, a mark's in its span.
      const std::string all = para.utf8();
      const std::vector<std::size_t> at = byte_offsets(all, utf16_starts(text, para.first));
      const std::string* open = nullptr;
      const CheckMark* in_mark = nullptr;
      auto close_style = [&] {
        if (open && !open->empty()) out += "</span>";
        open = nullptr;
      };
      for (int p = para.first; p < end; ++p) {
        while (next_mark < marks.size() && marks[next_mark].start + marks[next_mark].length <= p) ++next_mark;
        const CheckMark* m = next_mark < marks.size() && marks[next_mark].start <= p ? &marks[next_mark] : nullptr;
        const std::string& st = style(text.format_id_at(p));
        if (m != in_mark) {
          close_style();
          if (in_mark) out += "</span>";
          if (m) {
            out += "<span class=\"check\" title=\"";
            markup::append_xml_escaped(out, m->note);
            out += "\">";
          }
          in_mark = m;
        }
        if (open && *open != st) close_style();
        if (!open) {
          if (!st.empty()) out += "<span style=\"" + st + "\">";
          open = &st;
        }
        const auto k = static_cast<std::size_t>(p - para.first);
        if (k + 1 < at.size()) markup::append_xml_escaped(out, std::string_view(all).substr(at[k], at[k + 1] - at[k]));
      }
      close_style();
      if (in_mark) out += "</span>";
      out += "</p>\n";
      continue;
    }
    const std::string* open = nullptr;
    for (const Run& run : para.runs) {
      const std::string& s = style(run.format);
      if (open && *open != s) {
        if (!open->empty()) out += "</span>";
        open = nullptr;
      }
      if (!open) {
        if (!s.empty()) out += "<span style=\"" + s + "\">";
        open = &s;
      }
      markup::append_xml_escaped(out, run.utf8);
    }
    if (open && !open->empty()) out += "</span>";
    out += "</p>\n";
  }
  out += kTail;
  return out;
}

}  // namespace rubrikon::unicode
