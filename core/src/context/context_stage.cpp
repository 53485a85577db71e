#include "rubrikon/context/context_stage.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>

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
// settled word; none when no line goes.
std::optional<std::vector<std::string>> without_settled(const std::vector<std::string_view>& lines,
                                                        const std::vector<std::pair<int, int>>& settled) {
  std::vector<std::string> kept;
  bool dropped = false;
  for (const std::string_view line : lines) {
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
  if (!dropped) return std::nullopt;
  return kept;
}

void drop_settled(const std::string& path, const std::vector<std::pair<int, int>>& settled) {
  std::error_code ec;
  if (settled.empty() || !std::filesystem::exists(path, ec)) return;
  const bases::FileLines file = bases::read_lines(path);
  if (const auto kept = without_settled(file.lines, settled)) bases::rewrite_lines(path, *kept);
}

// The same on a list a run keeps until it ends.
void drop_settled(std::optional<std::string>& list, const std::vector<std::pair<int, int>>& settled) {
  if (settled.empty() || !list) return;
  const auto kept = without_settled(bases::split_lines(*list), settled);
  if (!kept) return;
  std::string data;
  for (const auto& l : *kept) data.append(l).append("\r\n");
  *list = std::move(data);
}

bool has_breathing(std::string_view face) {
  return face.find("Breathing") != std::string_view::npos || face.find("Brth") != std::string_view::npos;
}

// The face of `face` with a breathing joined to its accent.
std::string_view with_breathing(std::string_view face) {
  if (has_breathing(face)) return face;
  if (face == "Irmologion Acute") return "Irmologion BrthAcute";
  if (face == "Irmologion Grave") return "Irmologion BrthGrave";
  if (face == "Irmologion Circumflex") return "Irmologion BrthCircumflex";
  if (face == "Irmologion") return "Irmologion Breathing";
  return face;
}

// A word-initial ѻ or ѡ of the special-symbols pass stands for a plain о,
// which no word begins with. (An initial ѧ, е or у is a letter of its own
// beside ꙗ, є and ᲂу: ѧ҆̀ and ꙗ҆̀ are both written.)
bool initial_o(std::uint8_t lower) { return lower == 'o' || lower == 'w'; }

// `form` (the letters the base gives) keeping what the earlier passes placed
// by rule in `now` (the word as it stands): the breathing of the first
// letter, its initial ѻ or ѡ and a final ъ.
void keep_rule_marks(std::vector<Letter>& form, const std::vector<Letter>& now) {
  if (form.empty() || form.size() != now.size()) return;
  if (has_breathing(now[0].face)) form[0].face = with_breathing(form[0].face);
  if (initial_o(now[0].byte) && form[0].byte == 0xEE) form[0].byte = now[0].byte;
  if (now.back().byte == 0xFA) form.back().byte = 0xFA;
}

// The form's letters and faces are those the word has.
bool same_form(const std::vector<Letter>& form, const std::vector<Letter>& now) {
  for (std::size_t k = 0; k < form.size() && k < now.size(); ++k)
    if (form[k].byte != now[k].byte || form[k].face != now[k].face) return false;
  return true;
}

bool accented(const Letter& l) {
  return l.face.find("Acute") != std::string_view::npos || l.face.find("Grave") != std::string_view::npos ||
         l.face.find("Circumflex") != std::string_view::npos;
}

// The choices made so far, by what a choice depends on: the word and its
// neighbours by number, its length and the letter a stress mark fixed. A
// large text repeats its commonest phrases many times; the cache keeps a
// bounded number of choices, so that its memory does not grow with the text.
class ChoiceCache {
 public:
  struct Key {
    std::uint32_t word = 0, prev = 0, next = 0, prev2 = 0, next2 = 0;
    int length = 0, marked = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Choice {
    const std::string* form = nullptr;
    context::ChoiceInfo how;
  };
  // Room for about one choice per `words` (a page's words need few slots,
  // a book's many): a power of two from 2^8 to 2^15.
  explicit ChoiceCache(std::size_t words) {
    while (bits_ < 15 && (std::size_t{1} << bits_) < words) ++bits_;
    slots_.resize(std::size_t{1} << bits_);
  }
  // The cached choice for `key`, or nullptr.
  const Choice* find(const Key& key) const {
    const Slot& s = slots_[slot_of(key)];
    return s.used && s.key == key ? &s.choice : nullptr;
  }
  void put(const Key& key, const Choice& choice) { slots_[slot_of(key)] = {key, choice, true}; }

 private:
  struct Slot {
    Key key;
    Choice choice;
    bool used = false;
  };
  std::size_t slot_of(const Key& k) const {
    std::uint64_t h = k.word;
    for (const std::uint64_t v :
         {std::uint64_t{k.prev}, std::uint64_t{k.next}, std::uint64_t{k.prev2}, std::uint64_t{k.next2},
          static_cast<std::uint64_t>(k.length), static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.marked))})
      h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> (64 - bits_));
  }
  int bits_ = 8;
  std::vector<Slot> slots_;
};

}  // namespace

void context_forms(WorkingText& text, const PassContext& ctx, ContextStats* stats_out) {
  ContextStats stats;
  // Its own notes; the guess, which runs within the same stage, drops its own.
  text.drop_notes_if([](const review::Note& n) { return review::context_note(n); });
  if (ctx.settings && !ctx.settings->context_stage) {
    if (stats_out) *stats_out = stats;
    return;
  }
  const std::shared_ptr<const context::ContextModel> base = context::context_base(ctx.db(), &text);
  const context::ContextModel& model = *base;
  std::vector<std::pair<int, int>> settled;
  if (!model.empty()) {
    context::WordWalk walk(text);
    // Per name: 1 the base lists the word, 0 not, -1 not looked up yet.
    std::vector<signed char> listed;
    ChoiceCache choices(static_cast<std::size_t>(text.length()) / 8);
    std::vector<Letter> letters, current;
    context::WordWalk::Word o;
    // The stage only changes letters and faces, never the text's length:
    // the words are walked as they were.
    while (walk.next(o)) {
      if (ctx.should_stop()) break;
      ctx.report(o.start + o.length);
      if (listed.size() < walk.names()) listed.resize(walk.names(), -1);
      signed char& known = listed[o.word];
      if (known < 0) known = model.find(walk.name(o.word)) != nullptr ? 1 : 0;
      if (!known) continue;
      const std::string form_now = walk.form(o.start, o.length);
      if (form_now.empty()) continue;
      // The user's stress mark fixed where this word's accent stands: the
      // form is chosen among those with an accent on the marked letter. On a
      // letter that ends the word, acute or grave follow what comes next (the
      // accent stage placed them so), only a circumflex comes from the form.
      const int marked = accent_fixed_by_mark(text, o.start, o.start + o.length, ctx.settings)
                             ? first_stress_mark(text, o.start, o.start + o.length)
                             : 0;
      const ChoiceCache::Key key{o.word, o.prev, o.next, o.prev2, o.next2, o.length, marked ? marked - o.start : -1};
      ChoiceCache::Choice choice;
      if (const ChoiceCache::Choice* c = choices.find(key)) {
        choice = *c;
      } else {
        choice.form = model.choose(walk.name(o.word), walk.name(o.prev), walk.name(o.next), context::Rule::NaiveBayes,
                                   o.length, walk.name(o.prev2), walk.name(o.next2), key.marked, &choice.how);
        choices.put(key, choice);
      }
      const std::string* form = choice.form;
      const context::ChoiceInfo& how = choice.how;
      if (!form) continue;
      letters_of(*form, letters);
      if (static_cast<int>(letters.size()) != o.length) continue;
      if (marked && !accented(letters[static_cast<std::size_t>(marked - o.start)])) continue;
      const int keep =
          marked == o.start + o.length - 1 &&
                  letters[static_cast<std::size_t>(marked - o.start)].face.find("Circumflex") == std::string_view::npos
              ? marked
              : 0;
      letters_of(form_now, current);
      keep_rule_marks(letters, current);
      ++stats.decided;
      settled.emplace_back(o.start, o.length);
      // Added as the words come: they follow the earlier stages' notes in
      // one merge when the notes are next read, and no edit below moves them
      // (one letter for one).
      text.add_note({o.start, o.length, StageId::context,
                     how.neighbours ? review::Reason::context : review::Reason::homograph,
                     static_cast<float>(how.neighbours ? how.margin : how.share), static_cast<float>(how.total),
                     !same_form(letters, current)});
      if (same_form(letters, current)) continue;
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
        if (current[static_cast<std::size_t>(k)].face != face && pos != keep) text.set_face(pos, 1, std::string(face));
      }
    }
  }
  if (ctx.unplaced) {
    drop_settled(ctx.unplaced->accents, settled);
    drop_settled(ctx.unplaced->iat, settled);
  } else {
    drop_settled(ctx.db().path(bases::kAccentUnplaced), settled);
    drop_settled(ctx.db().path(bases::kIatUnplaced), settled);
  }
  if (stats_out) *stats_out = stats;
}

}  // namespace rubrikon
