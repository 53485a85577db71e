#include "rubrikon/utf8.h"

#include <cstdint>

namespace rubrikon::utf8 {

void append(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

namespace {

// Decodes one sequence at s[i]; returns its length, or 0 when malformed.
std::size_t decode_one(std::string_view s, std::size_t i, char32_t& ch) {
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  if (b0 < 0x80) {
    ch = b0;
    return 1;
  }
  std::size_t n;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2, ch = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, ch = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, ch = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<std::uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    ch = (ch << 6) | (b & 0x3F);
  }
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::u32string decode(std::string_view text, bool* ok) {
  std::u32string out;
  out.reserve(text.size());
  bool good = true;
  for (std::size_t i = 0; i < text.size();) {
    char32_t ch;
    const std::size_t n = decode_one(text, i, ch);
    if (n == 0) {
      good = false;
      out.push_back(0xFFFD);
      ++i;
    } else {
      out.push_back(ch);
      i += n;
    }
  }
  if (ok) *ok = good;
  return out;
}

namespace {

// The end of the bad sequence at `i`: its lead byte and the continuation
// bytes that follow it.
std::size_t bad_end(std::string_view s, std::size_t i) {
  std::size_t j = i + 1;
  while (j < s.size() && j < i + 4 && (static_cast<std::uint8_t>(s[j]) & 0xC0) == 0x80) ++j;
  return j;
}

}  // namespace

Survey survey(std::string_view text, BadOffsets offsets) {
  Survey out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t ch;
    const std::size_t n = decode_one(text, i, ch);
    if (n == 0) {
      ++out.bad_count;
      if (offsets == BadOffsets::List) out.bad.push_back(i);
      i = bad_end(text, i);
    } else {
      if (n > 1) ++out.multibyte;
      i += n;
    }
  }
  return out;
}

std::u32string decode_replacing(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t ch;
    const std::size_t n = decode_one(text, i, ch);
    if (n == 0) {
      out.push_back(0xFFFD);
      i = bad_end(text, i);
    } else {
      out.push_back(ch);
      i += n;
    }
  }
  return out;
}

std::u32string decode_utf16(std::string_view text, bool little_endian) {
  std::u32string out;
  out.reserve(text.size() / 2);
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<std::uint8_t>(text[i]), b = static_cast<std::uint8_t>(text[i + 1]);
    return little_endian ? (b << 8 | a) : (a << 8 | b);
  };
  std::size_t i = 0;
  for (; i + 1 < text.size(); i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < text.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        out.push_back(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    out.push_back(u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
  }
  if (i < text.size()) out.push_back(0xFFFD);
  return out;
}

bool is_valid(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t ch;
    const std::size_t n = decode_one(text, i, ch);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace rubrikon::utf8
