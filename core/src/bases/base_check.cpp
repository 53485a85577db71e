#include "rubrikon/bases/base_check.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <optional>

#include "bases/skipped_lines.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/error.h"
#include "rubrikon/file_io.h"

namespace rubrikon::bases {

namespace {

// The letters a letter base's position may name, upper-cased, and how a
// message calls them.
struct LetterRule {
  std::string_view base;
  std::string_view letters;
  std::string_view said;  // code page 1251
};
constexpr LetterRule kLetterRules[] = {
    {kFitaBase, "\xD4", "\xF4"},              // Ф
    {kIgicsaBase, "\xC2\xC8", "\xE2 or \xE8"},  // В И
    {kOmegaBase, "\xCE\x4F", "\xEE"},          // О, Latin O
    {kZeloBase, "\xC7", "\xE7"},              // З
};
// The letters an iat line may name: е (Cyrillic or Latin), or an iat that
// ends a chain of iat lines.
constexpr std::string_view kIatLetters = "\xC5\x45\xDD";
constexpr std::string_view kAccentFaces[] = {"acute", "grave", "circumflex"};

std::optional<std::int32_t> number(std::string_view text) {
  try {
    return to_int(text, {}, 0);
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::uint8_t upper_at(std::string_view word, std::int32_t pos) {
  return cp1251::upper(static_cast<std::uint8_t>(word[static_cast<std::size_t>(pos - 1)]));
}

std::string names(std::int32_t pos, std::string_view word) {
  return "position " + std::to_string(pos) + " names '" + std::string(1, word[static_cast<std::size_t>(pos - 1)]) +
         "'";
}

bool inside(std::int32_t pos, std::string_view word) {
  return pos >= 1 && pos <= static_cast<std::int32_t>(word.size());
}

std::string accent_line(std::string_view line) {
  const auto [word, rest] = split_field(line);
  if (word.empty()) return {};
  const auto [position, type] = split_field(rest);
  if (!number(position)) return {};
  if (type.empty()) return "no accent type (Acute, Grave, Circumflex or none)";
  // The face is "Irmologion " and the type, whose case font names ignore;
  // only "none" itself says that the word has no accent.
  // Compared letter by letter, without a lower-cased copy: every accent
  // line is checked when its base is indexed.
  const auto same_lower = [type = type](std::string_view t) {  // clang 14 captures no binding
    if (type.size() != t.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i)
      if (cp1251::lower(static_cast<std::uint8_t>(type[i])) != static_cast<std::uint8_t>(t[i])) return false;
    return true;
  };
  bool known = type == "none";
  for (const auto t : kAccentFaces) known = known || same_lower(t);
  if (!known)
    return "accent type '" + std::string(type) + "' names no face (Acute, Grave, Circumflex or none)";
  return {};
}

std::string iat_line(std::string_view line) {
  const auto [word, position] = split_field(line);
  if (word.empty()) return {};
  const auto pos = number(position);
  if (!pos || !inside(*pos, word)) return {};
  if (kIatLetters.find(static_cast<char>(upper_at(word, *pos))) == std::string_view::npos)
    return names(*pos, word) + ", not \xE5";
  return {};
}

std::string letter_line(const LetterRule& rule, std::string_view line) {
  const auto [fragment, position] = split_field(line);
  if (fragment.empty()) return {};
  const auto pos = number(position);
  if (!pos || !inside(*pos, fragment)) return {};
  if (rule.letters.find(static_cast<char>(upper_at(fragment, *pos))) == std::string_view::npos)
    return names(*pos, fragment) + ", not " + std::string(rule.said);
  return {};
}

std::string title_line(std::string_view line) {
  const auto word = split_field(line);
  const auto replacement = split_field(word.rest);
  const auto face_pos = split_field(replacement.rest);
  const auto pos = number(face_pos.head);
  if (!pos || word.head.empty()) return {};
  if (replacement.head.empty()) return "empty replacement: the word would be replaced by nothing";
  if (!inside(*pos, replacement.head))
    return "face position " + std::to_string(*pos) + " is outside the replacement '" +
           std::string(replacement.head) + "' (1 to " + std::to_string(replacement.head.size()) + ")";
  return {};
}

// The number field of a line, for the lines that cannot be read at all.
std::string_view number_field(std::string_view base_name, std::string_view line) {
  const auto first = split_field(line);
  if (base_name == kAccentBase) return split_field(first.rest).head;
  if (base_name == kTitleBase || base_name == kTitleBase2) return split_field(split_field(first.rest).rest).head;
  return first.rest;
}

constexpr std::string_view kCheckedBases[] = {kAccentBase, kIatBase,   kFitaBase,  kIgicsaBase,
                                              kOmegaBase,  kZeloBase, kTitleBase, kTitleBase2};

}  // namespace

std::string wrong_line(std::string_view base_name, std::string_view line) {
  if (base_name == kAccentBase) return accent_line(line);
  if (base_name == kIatBase) return iat_line(line);
  if (base_name == kTitleBase || base_name == kTitleBase2) return title_line(line);
  for (const auto& rule : kLetterRules)
    if (base_name == rule.base) return letter_line(rule, line);
  return {};
}

std::vector<BaseFinding> check_database(const Database& db) {
  std::vector<BaseFinding> out;
  for (const auto name : kCheckedBases) {
    const std::string path = db.path(name);
    // The data stays where it is read: the lines are views into it.
    std::string data;
    std::vector<std::string_view> lines;
    try {
      data = read_file(path);
      lines = split_lines(data, path);
    } catch (const Error& e) {
      out.push_back({path, e.line(), e.detail().empty() ? e.message() : e.message() + " (" + e.detail() + ")"});
      continue;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view line = lines[i];
      const int n = static_cast<int>(i + 1);
      std::string reason = wrong_line(name, line);
      if (!reason.empty()) {
        out.push_back({path, n, std::move(reason), true});
        continue;
      }
      // A line the look-up would fail on, when it meets it.
      const bool keyed = !split_field(line).head.empty();
      if (!keyed && name != kTitleBase && name != kTitleBase2) continue;  // never matches
      const std::string_view field = number_field(name, line);
      if (!number(field)) out.push_back({path, n, "'" + std::string(field) + "' is not a valid integer value"});
    }
  }
  return out;
}

namespace {

struct Stamp {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0, mtime_ns = 0, ctime_ns = 0;
  friend bool operator==(const Stamp&, const Stamp&) = default;
};

Stamp stamp_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
          static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

struct SkippedNotes {
  std::mutex mutex;
  std::map<std::string, std::pair<Stamp, std::size_t>, std::less<>> by_name;
};

}  // namespace

std::size_t skipped_line_count(const Database& db) {
  // The counts noted while the bases were read, where the file is still the
  // one they were counted in; the rest read and checked now.
  std::size_t n = 0;
  for (const auto name : kCheckedBases) {
    const std::string path = db.path(name);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      if (const auto noted = bases_detail::noted_skipped(db, name, st)) {
        n += *noted;
        continue;
      }
    }
    std::string data;
    std::vector<std::string_view> lines;
    try {
      data = read_file(path);
      lines = split_lines(data, path);
    } catch (const Error&) {
      continue;  // a file that cannot be read has no lines passed over
    }
    std::size_t wrong = 0;
    for (const std::string_view line : lines) wrong += wrong_line(name, line).empty() ? 0 : 1;
    n += wrong;
    struct stat after {};
    if (::stat(path.c_str(), &after) == 0 && stamp_of(after) == stamp_of(st))
      bases_detail::note_skipped(db, name, st, wrong);
  }
  return n;
}

}  // namespace rubrikon::bases

namespace rubrikon::bases_detail {

void note_skipped(const Database& db, std::string_view name, const struct stat& st, std::size_t count) {
  auto& notes = db.part<bases::SkippedNotes>();
  const std::lock_guard<std::mutex> lock(notes.mutex);
  notes.by_name[std::string(name)] = {bases::stamp_of(st), count};
}

std::optional<std::size_t> noted_skipped(const Database& db, std::string_view name, const struct stat& st) {
  auto& notes = db.part<bases::SkippedNotes>();
  const std::lock_guard<std::mutex> lock(notes.mutex);
  const auto it = notes.by_name.find(name);
  if (it == notes.by_name.end() || !(it->second.first == bases::stamp_of(st))) return std::nullopt;
  return it->second.second;
}

}  // namespace rubrikon::bases_detail

namespace rubrikon::bases {

}  // namespace rubrikon::bases
