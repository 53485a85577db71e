#include "rubrikon/unicode/html_export.h"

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

std::string to_html(const WorkingText& text, std::string_view title, std::string_view font) {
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
