#pragma once
// The base tests' own helpers beside the shared fixtures: a literal reference
// scanner, the look-ups exactly as a base file is meant to be read, from its
// first line to the first match, reading the file anew at every call and
// sharing no code with the indexed look-ups beyond uc().

#include <cstdint>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/support/fixtures.h"
#include "rubrikon/cp1251.h"

namespace rubrikon::test {

// The database folder under the name the base tests first gave it.
using TempBaseDir = TempDir;

// --- the reference scanner ----------------------------------------------------

namespace reference {

// What a look-up answers, or the error it raises (message and line).
template <class T>
struct Outcome {
  std::optional<T> value;
  std::string error;
  int error_line = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Reads line by line: a line ends at CR LF, CR or LF, 0x1A ends the file
// (the generated bases have it only at their end).
inline std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<std::string> lines;
  std::string cur;
  bool have = false;
  int c;
  while ((c = in.get()) != EOF && c != 0x1A) {
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      have = false;
      if (c == '\r' && in.peek() == '\n') in.get();
    } else {
      cur.push_back(static_cast<char>(c));
      have = true;
    }
  }
  if (have) lines.push_back(cur);
  return lines;
}

inline std::pair<std::string, std::string> field(const std::string& s) {
  const auto sp = s.find(' ');
  if (sp == std::string::npos) return {"", s};
  return {s.substr(0, sp), s.substr(sp + 1)};
}

// Optional leading blanks, optional sign, digits, 32 bits.
inline std::optional<std::int32_t> integer(const std::string& s) {
  std::size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos) return std::nullopt;
  std::string t = s.substr(i);
  std::size_t j = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  if (j == t.size() || t.find_first_not_of("0123456789", j) != std::string::npos) return std::nullopt;
  if (t.size() - j > 11) return std::nullopt;
  const long long v = std::stoll(t);
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

struct Accent {
  std::int32_t position;
  std::string type;
  friend bool operator==(const Accent&, const Accent&) = default;
};

// The word read with the letters the passes write as modern letters, spelt
// out letter by letter from the upper-cased word (Latin codes in capitals).
inline std::string modern_reading(const std::string& upper) {
  static const std::string written =
                               "\xDD"
                               "EFWOUZSI",
                           modern = "\xC5\xC5\xD4\xCE\xCE\xD3\xDF\xC7\xC8";
  std::string out;
  for (char c : upper) {
    const auto at = written.find(c);
    if (c == 'V')
      out += (!out.empty() && (out.back() == '\xC0' || out.back() == '\xC5')) ? '\xC2' : '\xC8';
    else
      out += at == std::string::npos ? c : modern[at];
  }
  return out;
}

// The first usable line spelt as the word; failing that, the first whose
// modern reading is the word's.
inline Outcome<Accent> in_base(const std::string& path, const std::string& word) {
  const auto lines = lines_of(path);
  for (int pass = 0; pass < 2; ++pass) {
    const auto spelt = [&](const std::string& w) { return pass == 0 ? cp1251::uc(w) : modern_reading(cp1251::uc(w)); };
    for (std::size_t i = 0; i < lines.size(); ++i) {
      auto [key, rest] = field(lines[i]);
      if (key.empty() || spelt(key) != spelt(word)) continue;
      auto [pos, type] = field(rest);
      const auto n = integer(pos);
      if (!n) return {std::nullopt, "'" + pos + "' is not a valid integer value", int(i + 1)};
      // A type naming no face is a wrong line, passed over.
      const std::string lower = cp1251::lc(type);
      if (type != "none" && lower != "acute" && lower != "grave" && lower != "circumflex") continue;
      return {Accent{*n, type.substr(0, 10)}, "", 0};
    }
  }
  return {Accent{0, ""}, "", 0};
}

inline Outcome<std::int32_t> in_iat_base(const std::string& path, const std::string& word) {
  const auto lines = lines_of(path);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto [key, rest] = field(lines[i]);
    if (key.empty() || cp1251::uc(key) != cp1251::uc(word)) continue;
    const auto n = integer(rest);
    if (!n) return {std::nullopt, "'" + rest + "' is not a valid integer value", int(i + 1)};
    // A position on another letter than е (or an iat) is a wrong line.
    if (*n >= 1 && *n <= static_cast<std::int32_t>(key.size()) &&
        std::string("\xC5\x45\xDD").find(cp1251::uc(key)[static_cast<std::size_t>(*n - 1)]) == std::string::npos)
      continue;
    return {*n, "", 0};
  }
  return {-1, "", 0};
}

// (fragment position, letter position). A matching line whose number names
// no letter of its fragment is passed over.
inline Outcome<std::pair<std::int32_t, std::int32_t>> in_bukva_base(const std::string& path, const std::string& word) {
  // The letters each base's position may name, upper-cased.
  const std::string name = path.substr(path.rfind('/') + 1);
  const std::string letters = name == "fbasen.txt"   ? "\xD4"
                              : name == "vbasen.txt" ? "\xC2\xC8"
                              : name == "wbasen.txt" ? "\xCE\x4F"
                                                     : "\xC7";
  const auto lines = lines_of(path);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto [fragment, rest] = field(lines[i]);
    if (fragment.empty()) continue;
    {
      const auto n = integer(rest);
      if (n && *n >= 1 && *n <= static_cast<std::int32_t>(fragment.size()) &&
          letters.find(cp1251::uc(fragment)[static_cast<std::size_t>(*n - 1)]) == std::string::npos)
        continue;  // a wrong line, passed over
    }
    const auto at = cp1251::uc(word).find(cp1251::uc(fragment));
    if (at == std::string::npos) continue;
    const auto n = integer(rest);
    if (!n) return {std::nullopt, "'" + rest + "' is not a valid integer value", int(i + 1)};
    if (*n < 0 || *n > static_cast<std::int32_t>(fragment.size())) continue;
    if (*n == 0) return {std::pair{0, 0}, "", 0};
    return {std::pair{static_cast<std::int32_t>(at + 1), *n}, "", 0};
  }
  return {std::pair{0, 0}, "", 0};
}

}  // namespace reference
}  // namespace rubrikon::test
