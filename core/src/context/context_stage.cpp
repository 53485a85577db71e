#include "rubrikon/context/context_stage.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/context/context_base.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/typed_text.h"

namespace rubrikon {

namespace {

struct Letter {
  std::uint8_t byte;
  std::string_view face;  // one of face_for's names
};

std::string_view face_for(std::string_view mark) {
  if (mark.empty()) return "Irmologion";
  if (mark == ")") return "Irmologion Breathing";
  if (mark == "'") return "Irmologion Acute";
  if (mark == "`") return "Irmologion Grave";
  if (mark == "^") return "Irmologion Circumflex";
  if (mark == ")'") return "Irmologion BrthAcute";
  if (mark == ")`") return "Irmologion BrthGrave";
  if (mark == ")^") return "Irmologion BrthCircumflex";
  return "Irmologion Erok";
}

bool is_mark_char(char c) { return c == '\'' || c == '`' || c == '^' || c == ')' || c == '~'; }

// The letters of a form (read and checked by the base reader) with their faces.
void letters_of(std::string_view form, std::vector<Letter>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < form.size()) {
    const auto b = static_cast<std::uint8_t>(form[i++]);
    std::size_t j = i;
    while (j < form.size() && is_mark_char(form[j])) ++j;
    out.push_back({b, face_for(form.substr(i, j - i))});
    i = j;
  }
}

// Keeps the lines of a working list ("word start") whose start lies in no
// settled word.
void drop_settled(const std::string& path, const std::vector<std::pair<int, int>>& settled) {
  std::error_code ec;
  if (settled.empty() || !std::filesystem::exists(path, ec)) return;
  const bases::FileLines file = bases::read_lines(path);
  std::vector<std::string> kept;
  bool dropped = false;
  for (const std::string_view line : file.lines) {
    const std::size_t sp = line.rfind(' ');
    int start = 0;
    if (sp != std::string_view::npos) {
      const std::string_view digits = line.substr(sp + 1);
      if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
          digits.size() < 10)
        start = std::stoi(std::string(digits));
    }
    // settled is sorted by start: the last word beginning at or before `start`.
    auto it = std::upper_bound(settled.begin(), settled.end(), std::make_pair(start, std::numeric_limits<int>::max()));
    if (start > 0 && it != settled.begin() && start < std::prev(it)->first + std::prev(it)->second) {
      dropped = true;
      continue;
    }
    kept.emplace_back(line);
  }
  if (dropped) bases::rewrite_lines(path, kept);
}

bool accented(const Letter& l) {
  return l.face.find("Acute") != std::string_view::npos || l.face.find("Grave") != std::string_view::npos ||
         l.face.find("Circumflex") != std::string_view::npos;
}

}  // namespace

void context_forms(WorkingText& text, const PassContext& ctx, ContextStats* stats_out) {
  ContextStats stats;
  if (ctx.settings && !ctx.settings->context_stage) {
    if (stats_out) *stats_out = stats;
    return;
  }
  const std::shared_ptr<const context::ContextModel> base =
      context::context_base(ctx.db(), &text);
  const context::ContextModel& model = *base;
  std::vector<std::pair<int, int>> settled;
  if (!model.empty()) {
    const std::vector<context::Occurrence> words =
        context::occurrences(text, [&](const std::string& w) { return model.find(w) != nullptr; });
    std::vector<Letter> letters, current;
    for (const context::Occurrence& o : words) {
      if (ctx.should_stop()) break;
      ctx.report(o.start + o.length);
      if (o.form.empty()) continue;
      // The user's stress mark fixed where this word's accent stands: the
      // form is chosen among those with an accent on the marked letter. On a
      // letter that ends the word, acute or grave follow what comes next (the
      // accent stage placed them so), only a circumflex comes from the form.
      const int marked = accent_fixed_by_mark(text, o.start, o.start + o.length, ctx.settings)
                             ? first_stress_mark(text, o.start, o.start + o.length)
                             : 0;
      const std::string* form = model.choose(o.word, o.prev, o.next, context::Rule::NaiveBayes, o.length, o.prev2,
                                             o.next2, marked ? marked - o.start : -1);
      if (!form) continue;
      letters_of(*form, letters);
      if (static_cast<int>(letters.size()) != o.length) continue;
      if (marked && !accented(letters[static_cast<std::size_t>(marked - o.start)])) continue;
      const int keep = marked == o.start + o.length - 1 &&
                               letters[static_cast<std::size_t>(marked - o.start)].face.find("Circumflex") ==
                                   std::string_view::npos
                           ? marked
                           : 0;
      letters_of(o.form, current);
      ++stats.decided;
      settled.emplace_back(o.start, o.length);
      if (*form == o.form) continue;
      ++stats.changed;
      for (int k = 0; k < o.length; ++k) {
        const int pos = o.start + k;
        const std::uint8_t now = text.at(pos);
        std::uint8_t want = letters[static_cast<std::size_t>(k)].byte;
        if (cp1251::lower(now) != now) want = cp1251::upper(want);
        if (want != now) text.replace(pos, 1, std::string(1, static_cast<char>(want)));
        const std::string_view face = letters[static_cast<std::size_t>(k)].face;
        // The letter's mark as the form has it: a plain letter in a face
        // that marks nothing keeps its face.
        if (current[static_cast<std::size_t>(k)].face != face && pos != keep)
          text.set_face(pos, 1, std::string(face));
      }
    }
  }
  drop_settled(ctx.db().path(bases::kAccentUnplaced), settled);
  drop_settled(ctx.db().path(bases::kIatUnplaced), settled);
  if (stats_out) *stats_out = stats;
}

}  // namespace rubrikon
