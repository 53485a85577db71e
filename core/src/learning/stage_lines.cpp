#include "learning/stage_lines.h"

#include <optional>
#include <utility>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/lookups.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"

namespace rubrikon::learning_detail {

namespace {

constexpr char kSmallE = '\xE5';
constexpr char kSmallIat = '\xFD', kCapitalIat = '\xDD';
constexpr std::size_t kTypeLength = 10;  // the accent stage reads no more of a type

// What the accent stage does to a word of `length` letters with a line whose
// rest is `rest`: no accent (position 0), or the position and the type
// upper-cased (faces are compared without regard to case). nullopt: the
// position is not a number, which fails the stage.
struct Accent {
  int position = 0;
  std::string type;
  friend bool operator==(const Accent&, const Accent&) = default;
};
std::optional<Accent> accent_of(std::string_view rest, std::size_t length) {
  const auto [position, type_field] = bases::split_field(rest);
  int p = 0;
  try {
    p = bases::to_int(position, {}, 0);
  } catch (const Error&) {
    return std::nullopt;
  }
  const std::string_view type = type_field.substr(0, kTypeLength);
  if (p < 1 || static_cast<std::size_t>(p) > length || type.empty() || type == "none") return Accent{};
  return Accent{p, cp1251::uc(type)};
}

std::optional<int> number_of(std::string_view rest) {
  try {
    return bases::to_int(rest, {}, 0);
  } catch (const Error&) {
    return std::nullopt;
  }
}

bool is_iat(char c) { return c == kSmallIat || c == kCapitalIat; }
bool has_e(const std::string& s) { return s.find_first_of("\xE5\xC5") != std::string::npos; }

}  // namespace

int StageLines::add(const std::vector<StageWord>& words) {
  std::vector<std::pair<std::string, std::string>> accents, iats;  // upper key, line
  auto claimed = [](const auto& claims, const auto& pending, const std::string& key) -> const std::string* {
    for (const auto& [k, line] : pending)
      if (k == key) return &line;
    const auto it = claims.find(key);
    return it == claims.end() ? nullptr : &it->second;
  };
  // The rest of a line from a pending line "WORD REST".
  auto rest_of = [](const std::string& line) { return std::string_view(line).substr(line.find(' ') + 1); };

  for (const StageWord& w : words) {
    // --- accent -----------------------------------------------------------
    // A titled word's accent under its own key: an untitled word of the
    // same letters (сну̀ beside сн҃ꙋ) keeps its line.
    const std::string accent_letters = w.titled ? w.letters + bases::kTitledAccentMark : w.letters;
    const std::string key = cp1251::uc(accent_letters);
    const Accent wanted = w.accent ? Accent{w.accent, cp1251::uc(w.accent_type)} : Accent{};
    if (const auto* line = existing_.accent.first(key)) {
      if (accent_of(line->rest, w.letters.size()) != wanted) return -1;
    } else if (const std::string* mine = claimed(accent_claims_, accents, key)) {
      if (accent_of(rest_of(*mine), w.letters.size()) != wanted) return -1;
    } else {
      const std::string rest = w.accent ? std::to_string(w.accent) + ' ' + w.accent_type : "1 none";
      accents.emplace_back(key, accent_letters + ' ' + rest);
    }

    // --- iat chain ----------------------------------------------------------
    // A titled word's chain under its own keys too: снѣ (in sleep) keeps
    // its iat where сн҃е (сыне) has none.
    std::string form = w.letters;
    std::size_t next = 0;  // into w.iats
    for (std::size_t step = 0; step <= w.letters.size(); ++step) {
      const std::string form_key = cp1251::uc(w.titled ? form + bases::kTitledAccentMark : form);
      std::optional<int> value;
      if (const auto* line = existing_.iat.first(form_key)) {
        value = number_of(line->rest);
        if (!value) return -1;
      } else if (const std::string* mine = claimed(iat_claims_, iats, form_key)) {
        value = number_of(rest_of(*mine));
      } else {
        const bool done = next == w.iats.size();
        if (done && w.iats.empty() && !has_e(form)) break;  // never looked up to any purpose
        value = done ? 0 : w.iats[next] + 1;
        iats.emplace_back(form_key, (w.titled ? form + bases::kTitledAccentMark : form) + ' ' + std::to_string(*value));
      }
      // As the iat stage follows a line: a position that names a letter not
      // yet iat replaces it; anything else ends the chain.
      const int k = *value;
      if (k >= 1 && static_cast<std::size_t>(k) <= form.size() && !is_iat(form[static_cast<std::size_t>(k - 1)])) {
        if (next == w.iats.size() || w.iats[next] != k - 1) return -1;
        char& c = form[static_cast<std::size_t>(k - 1)];
        c = c == kSmallE ? kSmallIat : kCapitalIat;
        ++next;
        continue;
      }
      if (next != w.iats.size()) return -1;
      break;
    }
  }

  for (auto& [key, line] : accents) {
    accent_claims_.emplace(key, std::string(rest_of(line)));
    accent_lines_.push_back(std::move(line));
  }
  for (auto& [key, line] : iats) {
    iat_claims_.emplace(key, std::string(rest_of(line)));
    iat_lines_.push_back(std::move(line));
  }
  return static_cast<int>(accents.size() + iats.size());
}

}  // namespace rubrikon::learning_detail
