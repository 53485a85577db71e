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
#include "rubrikon/superscript_letters.h"

namespace rubrikon::fuzz::reference {

// A line ends at CR LF, at a lone CR or at a lone LF.
inline std::vector<std::string> cut_lines(std::string_view data) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // bytes seen since the last line end
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
      continue;
    }
    line += c;
    open = true;
  }
  if (open) lines.push_back(line);
  return lines;
}

// Why a whole file cannot be read, with the line the error names (0: none).
struct FileError {
  std::string message;
  int line = 0;
};

// The byte 0x1A with only line ends and 0x1A after it ends the file; any
// other one is an error at the line it stands in. Then a file that is UTF-8
// throughout, with at least one sequence of two bytes or more, is refused.
inline std::optional<FileError> file_error(std::string_view data) {
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '\x1A') continue;
    for (std::size_t k = i + 1; k < data.size(); ++k) {
      if (data[k] == '\r' || data[k] == '\n' || data[k] == '\x1A') continue;
      // The line of the byte: one more than the lines ended before it.
      std::size_t ended = cut_lines(data.substr(0, i)).size();
      if (i > 0 && data[i - 1] != '\r' && data[i - 1] != '\n') --ended;  // the open line is its own
      return FileError{"an end-of-file byte (0x1A) inside the file would hide every line after it",
                       static_cast<int>(ended) + 1};
    }
    data = data.substr(0, i);
    break;
  }
  bool wide = false;
  std::size_t i = 0;
  while (i < data.size()) {
    const auto b = static_cast<std::uint8_t>(data[i]);
    std::size_t length = 1;
    if (b >= 0x80) {
      if (b >= 0xC2 && b < 0xE0)
        length = 2;
      else if (b >= 0xE0 && b < 0xF0)
        length = 3;
      else if (b >= 0xF0 && b < 0xF5)
        length = 4;
      else
        return std::nullopt;
      if (data.size() - i < length) return std::nullopt;
      for (std::size_t k = i + 1; k < i + length; ++k)
        if (static_cast<std::uint8_t>(data[k]) < 0x80 || static_cast<std::uint8_t>(data[k]) > 0xBF) return std::nullopt;
      wide = true;
    }
    i += length;
  }
  if (wide) return FileError{"not code page 1251", 0};
  return std::nullopt;
}

// The lines of a file that file_error() accepts.
inline std::vector<std::string> lines_of(std::string_view data) {
  const auto eof = data.find('\x1A');
  return cut_lines(eof == std::string_view::npos ? data : data.substr(0, eof));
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

// --- lines the look-ups pass over -------------------------------------------------

// The letter at a 1-based position, upper-cased; nullopt outside the text.
inline std::optional<char> upper_letter_at(const std::string& text, std::optional<std::int32_t> position) {
  if (!position || *position < 1 || *position > static_cast<std::int32_t>(text.size())) return std::nullopt;
  return cp1251::uc(text.substr(static_cast<std::size_t>(*position - 1), 1))[0];
}

// An accent line with a valid number but a type that names no accent face.
inline bool wrong_accent_line(const std::string& line) {
  const Fields word = split(line);
  const Fields number = split(word.rest);
  if (word.head.empty() || !integer(number.head)) return false;
  if (number.rest == "none") return false;
  const std::string type = cp1251::lc(number.rest);
  return type != "acute" && type != "grave" && type != "circumflex";
}

// An iat line whose position names a letter of its word that is not е, є or
// an iat.
inline bool wrong_iat_line(const std::string& line) {
  const Fields f = split(line);
  if (f.head.empty()) return false;
  const auto c = upper_letter_at(f.head, integer(f.rest));
  return c && *c != '\xC5' && *c != 'E' && *c != '\xDD';
}

// A letter-base line whose position names a letter of its fragment other than
// the one its base replaces.
inline bool wrong_letter_line(const std::string& letters, const std::string& line) {
  const Fields f = split(line);
  if (f.head.empty()) return false;
  const auto c = upper_letter_at(f.head, integer(f.rest));
  return c && letters.find(*c) == std::string::npos;
}

// The upper-cased letters each letter base may place its letter on.
inline std::string letters_of_base(std::string_view base_name) {
  if (base_name == bases::kFitaBase) return "\xD4";
  if (base_name == bases::kIgicsaBase) return "\xC2\xC8";
  if (base_name == bases::kOmegaBase) return "\xCEO";
  return "\xC7";
}

// The superscript letter a title line's face field names after a tab: one
// page letter with a small form. Empty: no tab; 0: a tab with anything else.
inline std::optional<char32_t> superscript_after_tab(std::string_view face_field) {
  const auto tab = face_field.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  const std::string_view letter = face_field.substr(tab + 1);
  return letter.size() == 1 ? superscript::of_byte(static_cast<std::uint8_t>(letter[0])) : char32_t{0};
}

// A title line with a word and a valid face position, but an empty
// replacement, a position outside it, or a tab followed by no superscript
// letter.
inline bool wrong_title_line(const std::string& line) {
  const Fields word = split(line);
  const Fields replacement = split(word.rest);
  const Fields face_pos = split(replacement.rest);
  const auto position = integer(face_pos.head);
  if (word.head.empty() || !position) return false;
  if (replacement.head.empty() || *position < 1 || *position > static_cast<std::int32_t>(replacement.head.size()))
    return true;
  const auto letter = superscript_after_tab(face_pos.rest);
  return letter && *letter == 0;
}

// An upper-cased word with the letters the passes write read as the modern
// ones they stand for, letter for letter.
inline std::string as_modern(const std::string& upper) {
  std::string out;
  for (const char c : upper) {
    switch (c) {
      case '\xDD':
      case 'E':
        out += '\xC5';
        break;
      case 'F':
        out += '\xD4';
        break;
      case 'W':
      case 'O':
        out += '\xCE';
        break;
      case 'U':
        out += '\xD3';
        break;
      case 'Z':
        out += '\xDF';
        break;
      case 'S':
        out += '\xC7';
        break;
      case 'I':
        out += '\xC8';
        break;
      case 'V':
        out += (!out.empty() && (out.back() == '\xC0' || out.back() == '\xC5')) ? '\xC2' : '\xC8';
        break;
      default:
        out += c;
    }
  }
  return out;
}

template <class T>
Outcome<T> whole_file_error(const FileError& e, const std::string& path) {
  return {std::nullopt, e.message, path, e.line};
}

// --- look-ups -----------------------------------------------------------------

struct AccentAnswer {
  std::int32_t position = 0;
  std::string type;
  friend bool operator==(const AccentAnswer&, const AccentAnswer&) = default;
};

// The first usable line of the word as spelt; failing that, the first one
// whose word reads as the word does with the written letters read as modern.
inline Outcome<AccentAnswer> in_base(const std::string& path, std::string_view data, std::string_view word) {
  if (const auto e = file_error(data)) return whole_file_error<AccentAnswer>(*e, path);
  const std::string key = cp1251::uc(word);
  const auto lines = lines_of(data);
  for (const bool folded : {false, true}) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Fields f = split(lines[i]);
      if (f.head.empty() || wrong_accent_line(lines[i])) continue;
      if (folded ? as_modern(cp1251::uc(f.head)) != as_modern(key) : cp1251::uc(f.head) != key) continue;
      const Fields number = split(f.rest);
      const auto position = integer(number.head);
      if (!position) return conversion_error<AccentAnswer>(number.head, path, static_cast<int>(i + 1));
      return {AccentAnswer{*position, number.rest.substr(0, 10)}, {}, {}, 0};
    }
  }
  return {AccentAnswer{}, {}, {}, 0};
}

inline Outcome<std::int32_t> in_iat_base(const std::string& path, std::string_view data, std::string_view word) {
  if (const auto e = file_error(data)) return whole_file_error<std::int32_t>(*e, path);
  const std::string key = cp1251::uc(word);
  const auto lines = lines_of(data);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Fields f = split(lines[i]);
    if (f.head.empty() || wrong_iat_line(lines[i]) || cp1251::uc(f.head) != key) continue;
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
inline Outcome<LetterAnswer> in_bukva_base(const std::string& path, std::string_view base_name, std::string_view data,
                                           std::string_view word) {
  if (const auto e = file_error(data)) return whole_file_error<LetterAnswer>(*e, path);
  const std::string upper_word = cp1251::uc(word);
  const std::string letters = letters_of_base(base_name);
  const auto lines = lines_of(data);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Fields f = split(lines[i]);
    if (f.head.empty() || wrong_letter_line(letters, lines[i])) continue;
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
  if (const auto e = file_error(data)) return whole_file_error<TitleAnswer>(*e, path);
  const auto lines = lines_of(data);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (wrong_title_line(lines[i])) continue;
    const Fields word = split(lines[i]);
    const Fields replacement = split(word.rest);
    const Fields face_pos = split(replacement.rest);
    const auto number = integer(face_pos.head);
    if (!number) return conversion_error<TitleAnswer>(face_pos.head, path, static_cast<int>(i + 1));
    const std::string_view face(face_pos.rest);
    out.push_back({word.head, replacement.head, *number, std::string(face.substr(0, face.find('\t'))),
                   superscript_after_tab(face).value_or(0)});
  }
  return std::nullopt;
}

}  // namespace rubrikon::fuzz::reference
