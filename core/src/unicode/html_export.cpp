#include "rubrikon/unicode/html_export.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "rubrikon/unicode/church_slavonic.h"

namespace rubrikon::unicode {
namespace {

// Noto Serif covers every letter and mark the export writes (U+1C82 included);
// Old Standard TT sets breathing and accent side by side in the traditional
// way but lacks the narrow o, which the browser then takes from the next face.
constexpr std::string_view kHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"cu\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<title>";
constexpr std::string_view kStyle =
    "</title>\n"
    "<style>\n"
    "body { font-family: \"Noto Serif\", \"Old Standard TT\", serif; font-size: 20px; "
    "line-height: 1.6; margin: 2em; }\n"
    "p { margin: 0 0 0.4em 0; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n";
constexpr std::string_view kTail = "</body>\n</html>\n";

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Escapes text for an element or an attribute. Control characters other than
// the tab have no place in HTML text (the page's unassigned byte 0x98 is one,
// U+0098); each shows as U+FFFD, so the reader sees that something stood there.
void append_escaped(std::string& out, std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if ((b < 0x20 && c != '\t') || b == 0x7F) {
          out += kReplacement;
        } else if (b == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
          out += kReplacement;  // U+0080..U+009F
          ++i;
        } else {
          out += c;
        }
    }
  }
}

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

std::string to_html(const WorkingText& text, std::string_view title) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.length()) * 2 + 512);
  out += kHead;
  append_escaped(out, title);
  out += kStyle;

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
      append_escaped(out, run.utf8);
    }
    if (open && !open->empty()) out += "</span>";
    out += "</p>\n";
  }
  out += kTail;
  return out;
}

}  // namespace rubrikon::unicode
