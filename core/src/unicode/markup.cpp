/*
 * Writes text into page formats and picks it apart at the level of UTF-8 bytes and single code
 * points, keeping no state between calls. A private decoder and two range tests serve the search
 * for a first letter, while escaping and the UTF-16 count go by byte values alone.
 */
#include "markup.h"

#include <cstdio>

namespace rubrikon::unicode::markup {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One code point of `s` at `i`, and its length in bytes; a broken sequence
// reads as its first byte.
char32_t decode(std::string_view s, std::size_t i, std::size_t& len) {
  const auto b = static_cast<unsigned char>(s[i]);
  int n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  // A lead byte whose sequence would run past the end is read as one byte, so the loop below stays
  // inside s; i itself must be below s.size(). The bytes D0 90 give 0x10, then 0x10 * 64 + 0x10 =
  // 0x410.
  if (i + static_cast<std::size_t>(n) > s.size()) n = 1;
  char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  len = static_cast<std::size_t>(n);
  return c;
}

bool is_combining(char32_t c) {
  return (c >= 0x300 && c <= 0x36F) || (c >= 0x483 && c <= 0x489) || (c >= 0x2DE0 && c <= 0x2DFF) ||
         (c >= 0xA66F && c <= 0xA67F) || (c >= 0xA69E && c <= 0xA69F) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0xFE20 && c <= 0xFE2F);
}

bool is_letter(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x370 && c <= 0x3FF) || (c >= 0x400 && c <= 0x482) ||
         (c >= 0x48A && c <= 0x52F) || (c >= 0x1C80 && c <= 0x1C88) || (c >= 0xA640 && c <= 0xA66E) ||
         (c >= 0xA680 && c <= 0xA69D) || (c >= 0xC0 && c <= 0x24F);
}

}  // namespace

void append_xml_escaped(std::string& out, std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if ((b < 0x20 && c != '\t') || b == 0x7F) {
          out += kReplacement;
        } else if (b == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
          out += kReplacement;  // U+0080..U+009F
          // Skips the second byte too, so the pair C2 98 gives one U+FFFD; C2 A0 fails the test
          // and passes unchanged.
          ++i;
        } else {
          out += c;
        }
    }
  }
}

// Red 128 passes with green 64 and fails with green 65, since 130 is over 128.
bool is_rubric_red(const Rgb& c) { return c.r >= 128 && c.g * 2 <= c.r && c.b * 2 <= c.r; }

std::string hex(const Rgb& c) {
  char s[8];
  std::snprintf(s, sizeof s, "%02x%02x%02x", c.r, c.g, c.b);
  return s;
}

std::string_view first_letter(std::string_view utf8) {
  if (utf8.empty()) return {};
  std::size_t len = 0;
  const char32_t first = decode(utf8, 0, len);
  if (!is_letter(first)) return {};
  std::size_t end = len;
  auto take_marks = [&] {
    while (end < utf8.size()) {
      std::size_t n = 0;
      if (!is_combining(decode(utf8, end, n))) break;
      end += n;
    }
  };
  take_marks();
  // The digraph uk: narrow or full o, then u, is one letter.
  if (end == len && (first == 0x41E || first == 0x43E || first == 0x1C82) && end < utf8.size()) {
    // Reached only when no mark follows the first letter: an accented o and the u after it stay
    // two letters.
    std::size_t n = 0;
    const char32_t next = decode(utf8, end, n);
    if (next == 0x443 || next == 0x423) {
      end += n;
      take_marks();
    }
  }
  // A view into the caller's bytes, valid only as long as they are.
  return utf8.substr(0, end);
}

int utf16_length(std::string_view utf8) {
  int units = 0;
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    // Continuation bytes add nothing, and a four-byte lead counts as a surrogate pair: three
    // Cyrillic letters give 3, one character beyond U+FFFF gives 2.
    if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
  }
  return units;
}

}  // namespace rubrikon::unicode::markup
