#pragma once
// The base-file conventions written out the slow, literal way, as the oracle
// the fuzz targets hold the real readers and indexed look-ups against: lines
// cut byte by byte, fields split by hand, and every look-up a scan from the
// first line to the first match. It shares nothing with the core but the case
// mapping and the number conversion, which have fuzz checks of their own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"

namespace rubrikon::fuzz::reference {

inline std::vector<std::string> lines_of(std::string_view data) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // bytes seen since the last line end
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c == '\x1A') break;
    if (c == '\r') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (i + 1 < data.size() && data[i + 1] == '\n') ++i;
      continue;
    }
    line += c;
    open = true;
  }
  if (open) lines.push_back(line);
  return lines;
}

struct Fields {
  std::string head, rest;
};
inline Fields split(const std::string& line) {
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == ' ') return {line.substr(0, i), line.substr(i + 1)};
  return {"", line};
}

// The decimal conversion: leading spaces, a sign, digits, nothing more, and a
// value that fits 32 bits. nullopt: not a valid integer.
inline std::optional<std::int32_t> integer(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  while (i + 1 < text.size() && text[i] == '0') ++i;  // leading zeros do not count
  if (text.size() - i > 10) return std::nullopt;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// What a call answered: a value, or the error it raised.
template <class T>
struct Outcome {
  std::optional<T> value;
  std::string message, path;
  int line = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <class T>
Outcome<T> conversion_error(const std::string& text, const std::string& path, int line) {
  return {std::nullopt, "'" + text + "' is not a valid integer value", path, line};
}

template <class T, class F>
Outcome<T> outcome_of(F&& call) {
  try {
    return {call(), {}, {}, 0};
  } catch (const Error& e) {
    return {std::nullopt, e.message(), e.path(), e.line()};
  }
}

// --- look-ups -----------------------------------------------------------------

struct AccentAnswer {
  std::int32_t position = 0;
  std::string type;
  friend bool operator==(const AccentAnswer&, const AccentAnswer&) = default;
};

inline Outcome<AccentAnswer> in_base(const std::string& path, std::string_view data,
                                     std::string_view word) {
  const std::string key = cp1251::uc(word);
  const auto lines = lines_of(data);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Fields f = split(lines[i]);
    if (f.head.empty() || cp1251::uc(f.head) != key) continue;
    const Fields number = split(f.rest);
    const auto position = integer(number.head);
    if (!position) return conversion_error<AccentAnswer>(number.head, path, static_cast<int>(i + 1));
    return {AccentAnswer{*position, number.rest.substr(0, 10)}, {}, {}, 0};
  }
  return {AccentAnswer{}, {}, {}, 0};
}

inline Outcome<std::int32_t> in_iat_base(const std::string& path, std::string_view data,
                                         std::string_view word) {
  const std::string key = cp1251::uc(word);
  const auto lines = lines_of(data);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Fields f = split(lines[i]);
    if (f.head.empty() || cp1251::uc(f.head) != key) continue;
    const auto position = integer(f.rest);
    if (!position) return conversion_error<std::int32_t>(f.rest, path, static_cast<int>(i + 1));
    return {*position, {}, {}, 0};
  }
  return {-1, {}, {}, 0};
}

struct LetterAnswer {
  std::int32_t fragment_pos = 0, letter_pos = 0;
  friend bool operator==(const LetterAnswer&, const LetterAnswer&) = default;
};

// A line whose number is valid but names no letter of its fragment is not
// there at all; a malformed number fails only when its fragment occurs.
inline Outcome<LetterAnswer> in_bukva_base(const std::string& path, std::string_view data,
                                           std::string_view word) {
  const std::string upper_word = cp1251::uc(word);
  const auto lines = lines_of(data);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Fields f = split(lines[i]);
    if (f.head.empty()) continue;
    const auto position = integer(f.rest);
    if (position && (*position < 0 || *position > static_cast<std::int32_t>(f.head.size()))) continue;
    const auto at = upper_word.find(cp1251::uc(f.head));
    if (at == std::string::npos) continue;
    if (!position) return conversion_error<LetterAnswer>(f.rest, path, static_cast<int>(i + 1));
    if (*position == 0) return {LetterAnswer{}, {}, {}, 0};
    return {LetterAnswer{static_cast<std::int32_t>(at + 1), *position}, {}, {}, 0};
  }
  return {LetterAnswer{}, {}, {}, 0};
}

// --- the title list -------------------------------------------------------------

struct TitleAnswer {
  std::vector<bases::TitleEntry> entries;
  std::size_t main_count = 0;
  friend bool operator==(const TitleAnswer&, const TitleAnswer&) = default;
};

// Parses one title base onto `out`; the error of its first bad line, if any.
inline std::optional<Outcome<TitleAnswer>> parse_titles(const std::string& path, std::string_view data,
                                                        std::vector<bases::TitleEntry>& out) {
  const auto lines = lines_of(data);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Fields word = split(lines[i]);
    const Fields replacement = split(word.rest);
    const Fields face_pos = split(replacement.rest);
    const auto number = integer(face_pos.head);
    if (!number) return conversion_error<TitleAnswer>(face_pos.head, path, static_cast<int>(i + 1));
    out.push_back({word.head, replacement.head, *number, face_pos.rest});
  }
  return std::nullopt;
}

}  // namespace rubrikon::fuzz::reference
