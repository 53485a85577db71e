#include "rubrikon/bases/base_check.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "bases/skipped_lines.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/context/context_base.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/error.h"
#include "rubrikon/file_io.h"
#include "rubrikon/superscript_letters.h"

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
    {kFitaBase, "\xD4", "\xF4"},                // Ф
    {kIgicsaBase, "\xC2\xC8", "\xE2 or \xE8"},  // В И
    {kOmegaBase, "\xCE\x4F", "\xEE"},           // О, Latin O
    {kZeloBase, "\xC7", "\xE7"},                // З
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
  return "position " + std::to_string(pos) + " names '" + std::string(1, word[static_cast<std::size_t>(pos - 1)]) + "'";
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
  if (!known) return "accent type '" + std::string(type) + "' names no face (Acute, Grave, Circumflex or none)";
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
    return "face position " + std::to_string(*pos) + " is outside the replacement '" + std::string(replacement.head) +
           "' (1 to " + std::to_string(replacement.head.size()) + ")";
  // The superscript letter after a tab: one page letter that has a small form.
  if (const auto tab = face_pos.rest.find('\t'); tab != std::string_view::npos) {
    const std::string_view letter = face_pos.rest.substr(tab + 1);
    if (letter.size() != 1 || !superscript::of_byte(static_cast<std::uint8_t>(letter[0])))
      return "'" + std::string(letter) +
             "' after the tab names no superscript letter (one page letter that has a small form)";
  }
  return {};
}

bool is_title_base(std::string_view name) {
  return name == kTitleBase || name == kTitleBase2 || name == kBibleTitleBase || name == kBibleTitleBase2;
}

// The number field of a line, for the lines that cannot be read at all.
std::string_view number_field(std::string_view base_name, std::string_view line) {
  const auto first = split_field(line);
  if (base_name == kAccentBase) {
    // A line without its type: the position is the rest of the line.
    const auto second = split_field(first.rest);
    return second.head.empty() && second.rest.find(' ') == std::string_view::npos ? second.rest : second.head;
  }
  if (is_title_base(base_name)) return split_field(split_field(first.rest).rest).head;
  return first.rest;
}

constexpr std::string_view kCheckedBases[] = {kAccentBase, kIatBase,  kFitaBase,  kIgicsaBase,
                                              kOmegaBase,  kZeloBase, kTitleBase, kTitleBase2};
// Checked where the directory has them: a database made before the Bible's
// usage had its own title bases lacks them, and only that usage needs them.
constexpr std::string_view kCheckedWhenPresent[] = {kBibleTitleBase, kBibleTitleBase2};
// Bases whose lines are not checked here, only that they can be read when
// the directory has them.
constexpr std::string_view kReadBases[] = {kRootBase, kSuffixBase};

// A line with no space in it: the look-ups take the text before the first
// space for the word, so such a line never answers. Said how it is written
// when a tab stands where the space should.
std::string unkeyed_line(std::string_view line) {
  if (line.empty() || line.find(' ') != std::string_view::npos) return {};
  if (line.find('\t') != std::string_view::npos)
    return "fields separated by a tab: the look-ups split a line at its spaces, so it never answers";
  return "a word alone, without its position: the line never answers";
}

}  // namespace

std::string wrong_line(std::string_view base_name, std::string_view line) {
  if (base_name == kAccentBase) return accent_line(line);
  if (base_name == kIatBase) return iat_line(line);
  if (is_title_base(base_name)) return title_line(line);
  for (const auto& rule : kLetterRules)
    if (base_name == rule.base) return letter_line(rule, line);
  return {};
}

bool passed_over(std::string_view base_name, std::string_view line) {
  if (!wrong_line(base_name, line).empty()) return true;
  return split_field(line).head.empty() && !unkeyed_line(line).empty();
}

namespace {

std::vector<BaseFinding> check_bases(const Database& db, bool every_file) {
  std::vector<BaseFinding> out;
  std::vector<std::string_view> names(std::begin(kCheckedBases), std::end(kCheckedBases));
  for (const auto name : kCheckedWhenPresent) {
    std::error_code ec;
    if (std::filesystem::exists(db.path(name), ec)) names.push_back(name);
  }
  for (const auto name : names) {
    const std::string path = db.path(name);
    // The data stays where it is read: the lines are views into it.
    std::string data;
    std::vector<std::string_view> lines;
    try {
      data = read_regular_file(path);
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
      if (!keyed) {
        if (std::string why = unkeyed_line(line); !why.empty()) {
          out.push_back({path, n, std::move(why), true});
          continue;
        }
      }
      if (!keyed && !is_title_base(name)) continue;  // never matches
      const std::string_view field = number_field(name, line);
      const auto value = number(field);
      if (!value) {
        out.push_back({path, n, "'" + std::string(field) + "' is not a valid integer value"});
      } else if (*value < 0 && !is_title_base(name)) {
        // The look-ups take it for 0 (no accent, no iat): a sign typed by
        // mistake, which no writer of the bases makes.
        out.push_back({path, n, "position " + std::to_string(*value) + " is below 0 (0 stands for none)"});
      }
    }
  }
  if (!every_file) return out;
  for (const auto name : kReadBases) {
    const std::string path = db.path(name);
    std::error_code ec;
    if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) continue;
    try {
      read_lines(path);
    } catch (const Error& e) {
      out.push_back({path, e.line(), e.detail().empty() ? e.message() : e.message() + " (" + e.detail() + ")"});
    }
  }
  // The context base, when the directory has one: read as convert reads it,
  // which stops at its first bad record.
  const std::string context = db.path(context::kContextBase);
  std::error_code ec;
  if (std::filesystem::symlink_status(context, ec).type() != std::filesystem::file_type::not_found) {
    try {
      context::read_context_base(context);
    } catch (const Error& e) {
      // The record's excerpt is quoted in UTF-8; a finding's reason is in
      // code page 1251, as the lines themselves.
      out.push_back({context, e.line(), cp1251::from_utf8(e.message())});
    }
  }
  return out;
}

}  // namespace

std::vector<BaseFinding> check_database(const Database& db) { return check_bases(db, true); }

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
      data = read_regular_file(path);
      lines = split_lines(data, path);
    } catch (const Error&) {
      continue;  // a file that cannot be read has no lines passed over
    }
    std::size_t wrong = 0;
    for (const std::string_view line : lines) wrong += passed_over(name, line) ? 1 : 0;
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

namespace rubrikon::bases {}  // namespace rubrikon::bases
