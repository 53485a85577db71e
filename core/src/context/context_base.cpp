#include "rubrikon/context/context_base.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>

#include "bases/base_image.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/base_index.h"
#include "rubrikon/char_classes.h"
#include "rubrikon/context/spelt_out.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/error.h"
#include "rubrikon/grabber/grab_words.h"
#include "rubrikon/modern_letters.h"

namespace rubrikon::context {

namespace {

struct Mark {
  std::string_view upper_face;
  std::string_view mark;
};

// The faces a form can write, and their marks. The plain face is the first.
constexpr Mark kMarks[] = {
    {"IRMOLOGION", ""},
    {"IRMOLOGION BREATHING", ")"},
    {"IRMOLOGION ACUTE", "'"},
    {"IRMOLOGION GRAVE", "`"},
    {"IRMOLOGION CIRCUMFLEX", "^"},
    {"IRMOLOGION BRTHACUTE", ")'"},
    {"IRMOLOGION BRTHGRAVE", ")`"},
    {"IRMOLOGION BRTHCIRCUMFLEX", ")^"},
    {"IRMOLOGION EROK", "~"},
};

bool is_word_token(std::string_view t) { return !t.empty() && grabber::is_word_char(static_cast<std::uint8_t>(t[0])); }

bool is_pair(std::string_view neighbour) { return neighbour.find(' ') != std::string_view::npos; }

// The neighbour of a pair next to the word: the last of a pair before it
// (after PREV2 PREV), the first of one after it (before NEXT NEXT2).
std::string_view near_of(std::string_view pair, bool after) {
  const std::size_t sp = pair.find(' ');
  return after ? pair.substr(sp + 1) : pair.substr(0, sp);
}

bool is_mark_char(char c) { return c == '\'' || c == '`' || c == '^' || c == ')' || c == '~'; }

bool is_blank(std::uint8_t b) { return b == ' ' || b == '\t' || b == 0xA0; }

// The mark of a face: one of kMarks, "" for a face that marks nothing (a
// plain font), nullopt for a titled face.
std::optional<std::string_view> mark_of(const std::string& face) {
  const std::string upper = cp1251::uc(face);
  if (upper.find("TITLE") != std::string::npos) return std::nullopt;
  for (const Mark& m : kMarks)
    if (upper == m.upper_face) return m.mark;
  return std::string_view{};
}

// mark_of per format of one text.
class MarkMemo {
 public:
  explicit MarkMemo(const WorkingText& text) : text_(text) {}
  // -1: titled; otherwise an index into kMarks.
  int at(int pos) {
    const FormatId f = text_.format_id_at(pos);
    if (f >= memo_.size()) memo_.resize(f + 1, -2);
    if (memo_[f] == -2) {
      const auto m = mark_of(text_.face_at(pos));
      memo_[f] = -1;
      if (m) {
        memo_[f] = 0;
        for (std::size_t i = 0; i < std::size(kMarks); ++i)
          if (kMarks[i].mark == *m) memo_[f] = static_cast<int>(i);
      }
    }
    return memo_[f];
  }

 private:
  const WorkingText& text_;
  std::vector<int> memo_;
};

// The modern letters of lower-case bytes are lower case.
std::string key_of_lower(std::string_view lower) { return modern_letters(lower); }

std::string key_of(std::string_view bytes) { return key_of_lower(cp1251::lc(bytes)); }

void lower_word(const WorkingText& text, int start, int length, std::string& s) {
  s.clear();
  for (int p = start; p < start + length; ++p) s.push_back(static_cast<char>(cp1251::lower(text.at(p))));
}

std::string form_with(const WorkingText& text, MarkMemo& marks, int start, int length) {
  std::string form;
  for (int p = start; p < start + length; ++p) {
    const std::uint8_t b = text.at(p);
    if (is_digit(b)) return {};
    const int m = marks.at(p);
    if (m < 0) return {};
    form.push_back(static_cast<char>(cp1251::lower(b)));
    form.append(kMarks[m].mark);
  }
  return form;
}

// The letters of a form without their marks; nullopt when a mark stands
// where none can (first, or two accents on one letter).
std::optional<std::string> letters_of(std::string_view form) {
  std::string letters;
  std::size_t i = 0;
  while (i < form.size()) {
    if (is_mark_char(form[i])) return std::nullopt;
    letters.push_back(form[i++]);
    std::size_t j = i;
    while (j < form.size() && is_mark_char(form[j])) ++j;
    const std::string_view mark = form.substr(i, j - i);
    bool known = mark.empty();
    for (const Mark& m : kMarks) known = known || m.mark == mark;
    if (!known) return std::nullopt;
    i = j;
  }
  return letters;
}

// The accent of a form's last letter: 0 none, 1 acute, 2 grave, 3
// circumflex; and the form without it.
int final_accent(std::string_view form, std::string* rest = nullptr) {
  std::size_t i = form.size();
  while (i > 0 && is_mark_char(form[i - 1])) --i;
  const std::string_view mark = form.substr(i);
  if (rest) {
    rest->assign(form.substr(0, i));
    if (mark.find(')') != std::string_view::npos) rest->push_back(')');
  }
  if (mark.find('\'') != std::string_view::npos) return 1;
  if (mark.find('`') != std::string_view::npos) return 2;
  if (mark.find('^') != std::string_view::npos) return 3;
  return 0;
}

}  // namespace

std::string form_of(const WorkingText& text, int start, int length) {
  MarkMemo marks(text);
  return form_with(text, marks, start, length);
}

struct WordWalk::Impl {
  // A word scanned ahead of the one given: its next neighbour is known once
  // the word after it is scanned (or the text ends).
  struct Scanned {
    int start = 0, length = 0;
    std::uint32_t word = 0, prev = 0, next = 0;
    int paragraph = 0;
  };

  Impl(const WorkingText& t, const SpeltOut* s) : text(t), spelt(s), marks(t) {
    names.emplace_back();
    is_word.push_back(false);
    ids.emplace(std::string(), 0);
    edge = intern(kEdge);
    after = edge;  // the text begins at an edge
  }

  std::uint32_t intern(std::string_view name) {
    if (const auto it = ids.find(name); it != ids.end()) return it->second;
    const auto id = static_cast<std::uint32_t>(names.size());
    names.emplace_back(name);
    is_word.push_back(is_word_token(name));
    ids.emplace(std::string(name), id);
    return id;
  }

  // Scans the gap and the word after the last one scanned; false at the
  // text's end, when the last word's next neighbour is set.
  //
  // The gap since the last word gives two neighbours: the word before it
  // sees the gap's first character other than a blank (a line end standing
  // for the paragraph's edge), the word after it sees the edge when the gap
  // holds a line end, and that first character otherwise. Both are empty
  // while the gap holds blanks only.
  bool scan() {
    const int n = text.length();
    std::uint32_t first = 0;
    while (pos <= n) {
      const std::uint8_t b = text.at(pos);
      if (grabber::is_word_char(b)) break;
      const bool line_end = b == '\r' || b == '\n';
      if (first == 0 && (line_end || !is_blank(b)))
        first = line_end ? edge : intern(std::string_view(reinterpret_cast<const char*>(&b), 1));
      if (line_end)
        after = edge;
      else if (after == 0 && !is_blank(b))
        after = first;
      // CR LF ends one paragraph.
      if (b == '\r' || (b == '\n' && !(pos > 1 && text.at(pos - 1) == '\r'))) ++paragraph;
      ++pos;
    }
    if (pos > n) {
      if (scanned_any) ahead.back().next = first == 0 ? edge : first;
      ended = true;
      return false;
    }
    int e = pos;
    while (e <= n && grabber::is_word_char(text.at(e))) ++e;
    lower_word(text, pos, e - pos, lower);
    std::string key;
    if (spelt) {
      titled.assign(lower.size(), false);
      bool any = false;
      for (int q = pos; q < e; ++q) any |= titled[static_cast<std::size_t>(q - pos)] = marks.at(q) < 0;
      if (any) key = spelt->neighbour_key(lower, titled);
    }
    const std::uint32_t word = key.empty() ? intern(key_of_lower(lower)) : intern(key);
    Scanned w{pos, e - pos, word, after == 0 ? last_word : after, 0, paragraph};
    if (scanned_any) ahead.back().next = first == 0 ? word : first;
    ahead.push_back(w);
    scanned_any = true;
    last_word = word;
    after = 0;
    pos = e;
    return true;
  }

  bool next(Word& out) {
    // The word, the one after it and the one after that: the second's next
    // neighbour is the first's second one.
    while (!ended && ahead.size() < 3) scan();
    if (ahead.empty()) return false;
    const Scanned& w = ahead.front();
    out.start = w.start;
    out.length = w.length;
    out.word = w.word;
    out.prev = w.prev;
    out.next = w.next;
    out.paragraph = w.paragraph;
    // The second neighbours: past a word, its own neighbour on that side;
    // past a punctuation mark, the word beyond it.
    out.prev2 = given > 0 && w.prev != edge ? (is_word[w.prev] ? given_prev : given_word) : 0;
    out.next2 = 0;
    if (ahead.size() > 1 && w.next != edge) {
      const Scanned& after_it = ahead[1];
      out.next2 = is_word[w.next] ? after_it.next : after_it.prev == edge ? edge : after_it.word;
    }
    given_prev = w.prev;
    given_word = w.word;
    ++given;
    ahead.erase(ahead.begin());
    return true;
  }

  const WorkingText& text;
  const SpeltOut* spelt;
  MarkMemo marks;
  std::vector<std::string> names;
  std::vector<bool> is_word;  // by number: the name is a word's (not a mark's, not the edge)
  StringMap<std::uint32_t> ids;
  std::uint32_t edge = 0;
  std::vector<Scanned> ahead;  // at most three
  std::uint32_t after = 0, last_word = 0, given_prev = 0, given_word = 0;
  std::size_t given = 0;
  int paragraph = 0, pos = 1;
  bool ended = false, scanned_any = false;
  std::string lower;
  std::vector<bool> titled;
};

WordWalk::WordWalk(const WorkingText& text, const SpeltOut* spelt) : impl_(std::make_unique<Impl>(text, spelt)) {}
WordWalk::~WordWalk() = default;
bool WordWalk::next(Word& w) { return impl_->next(w); }
const std::string& WordWalk::name(std::uint32_t id) const { return impl_->names[id]; }
std::size_t WordWalk::names() const { return impl_->names.size(); }
std::string WordWalk::form(int start, int length) { return form_with(impl_->text, impl_->marks, start, length); }

std::vector<Occurrence> occurrences(const WorkingText& text, const std::function<bool(const std::string& word)>& wanted,
                                    const SpeltOut* spelt) {
  std::vector<Occurrence> out;
  out.reserve(static_cast<std::size_t>(text.length() / 6));
  WordWalk walk(text, spelt);
  WordWalk::Word w;
  while (walk.next(w)) {
    Occurrence o;
    o.start = w.start;
    o.length = w.length;
    o.word = walk.name(w.word);
    if (!wanted || wanted(o.word)) o.form = walk.form(w.start, w.length);
    o.prev = walk.name(w.prev);
    o.next = walk.name(w.next);
    o.prev2 = walk.name(w.prev2);
    o.next2 = walk.name(w.next2);
    o.paragraph = w.paragraph;
    out.push_back(std::move(o));
  }
  return out;
}

std::int64_t WordForms::total() const {
  std::int64_t t = 0;
  for (auto c : count) t += c;
  return t;
}

WordForms& ContextModel::entry(std::string_view word) {
  if (const auto it = index_.find(word); it != index_.end()) return words_[it->second];
  index_.emplace(std::string(word), words_.size());
  words_.emplace_back();
  order_.emplace_back(word);
  return words_.back();
}

std::size_t ContextModel::form_index(WordForms& w, std::string_view form) {
  for (std::size_t i = 0; i < w.forms.size(); ++i)
    if (w.forms[i] == form) return i;
  w.forms.emplace_back(form);
  w.count.push_back(0);
  w.own.push_back(0);
  for (auto& [_, v] : w.after) v.push_back(0);
  for (auto& [_, v] : w.before) v.push_back(0);
  return w.forms.size() - 1;
}

const WordForms* ContextModel::find(std::string_view word) const {
  const auto it = index_.find(word);
  return it == index_.end() ? nullptr : &words_[it->second];
}

void ContextModel::add(std::string_view word, std::string_view form, std::int64_t n, std::string_view prev,
                       std::string_view next) {
  WordForms& w = entry(word);
  const std::size_t i = form_index(w, form);
  auto bump = [&](auto& side, std::string_view nb) {
    auto it = side.find(nb);
    if (it == side.end()) it = side.emplace(std::string(nb), std::vector<std::int64_t>{}).first;
    auto& v = it->second;
    if (v.size() < w.forms.size()) v.resize(w.forms.size(), 0);
    v[i] += n;
  };
  if (!prev.empty()) bump(w.after, prev);
  if (!next.empty()) bump(w.before, next);
  if (prev.empty() && next.empty()) {
    w.count[i] += n;
    w.own[i] += n;
  }
}

bool is_class(std::string_view neighbour) { return neighbour.size() > 1 && neighbour[0] == '-'; }

void ContextModel::finish() {
  // A form known only from neighbour records (a line added by hand) counts
  // as often as it was seen beside them.
  std::vector<std::int64_t> sum;
  for (WordForms& w : words_) {
    for (const auto* side : {&w.after, &w.before}) {
      sum.assign(w.forms.size(), 0);
      for (const auto& [nb, v] : *side) {
        if (is_class(nb) || is_pair(nb)) continue;  // its words are counted already
        for (std::size_t i = 0; i < v.size(); ++i) sum[i] += v[i];
      }
      for (std::size_t i = 0; i < sum.size(); ++i) w.count[i] = std::max(w.count[i], sum[i]);
    }
  }
  tally_final_accents();
}

void ContextModel::tally_final_accents() {
  final_by_next_.clear();
  final_all_ = {};
  if (!final_on_) return;
  std::vector<int> accent;
  std::vector<std::string> rest;
  for (const WordForms& w : words_) {
    // Only the words written with two accents on one last letter, the rest
    // of the form alike.
    accent.assign(w.forms.size(), 0);
    rest.resize(w.forms.size());
    bool several = false;
    for (std::size_t i = 0; i < w.forms.size(); ++i) {
      accent[i] = final_accent(w.forms[i], &rest[i]);
      for (std::size_t k = 0; k < i && !several; ++k)
        several = accent[k] != accent[i] && rest[k] == rest[i] && w.count[i] > 0 && w.count[k] > 0;
    }
    if (!several) continue;
    for (std::size_t i = 0; i < w.forms.size(); ++i) final_all_[static_cast<std::size_t>(accent[i])] += w.count[i];
    for (const auto& [nb, v] : w.before) {
      if (is_pair(nb)) continue;
      auto& row = final_by_next_[nb];
      for (std::size_t i = 0; i < v.size() && i < accent.size(); ++i) row[static_cast<std::size_t>(accent[i])] += v[i];
    }
    // The previous neighbours too, marked with a leading '<'.
    for (const auto& [nb, v] : w.after) {
      if (is_pair(nb) || !final_prev_) continue;
      auto& row = final_by_next_["<" + nb];
      for (std::size_t i = 0; i < v.size() && i < accent.size(); ++i) row[static_cast<std::size_t>(accent[i])] += v[i];
    }
  }
}

std::string ContextModel::coarse_class_of(std::string_view nb) const {
  if (coarse_ <= 0 || classes_ <= 0 || !is_word_token(nb)) return {};
  const std::size_t n = std::min(nb.size(), static_cast<std::size_t>(coarse_));
  return "--" + std::string(nb.substr(nb.size() - n));
}

std::string ContextModel::class_of(std::string_view nb) const {
  if (classes_ != 0 && stops_ && nb.size() == 1 && std::string_view(".;:!?").find(nb[0]) != std::string_view::npos)
    return "-.";
  if (classes_ == 0 || !is_word_token(nb)) return {};
  if (classes_ < 0) return "-";
  const std::size_t n = std::min(nb.size(), static_cast<std::size_t>(classes_));
  return "-" + std::string(nb.substr(nb.size() - n));
}

void ContextModel::learn(const std::vector<Occurrence>& words) {
  for (const Occurrence& o : words) {
    if (o.form.empty()) continue;
    add(o.word, o.form, 1);
    add(o.word, o.form, 1, o.prev, {});
    add(o.word, o.form, 1, {}, o.next);
    if (classes_ != 0) {
      if (const std::string c = class_of(o.prev); !c.empty()) add(o.word, o.form, 1, c, {});
      if (const std::string c = class_of(o.next); !c.empty()) add(o.word, o.form, 1, {}, c);
      if (const std::string c = coarse_class_of(o.prev); !c.empty()) add(o.word, o.form, 1, c, {});
      if (const std::string c = coarse_class_of(o.next); !c.empty()) add(o.word, o.form, 1, {}, c);
    }
    if (pairs_) {
      if (!o.prev2.empty()) add(o.word, o.form, 1, o.prev2 + ' ' + o.prev, {});
      if (!o.next2.empty()) add(o.word, o.form, 1, {}, o.next + ' ' + o.next2);
    }
  }
  tally_final_accents();
}

struct Smoothing {
  double smooth, inner, margin;
  std::int64_t min_class;
  double class_margin;  // the margin when no neighbour of its own has a record
  double pair_inner = 10;
  double weight[2] = {1, 1};  // of the evidence of each side
  double direct = -1;         // the smoothing of a neighbour without a class (-1: smooth)
  double pair_margin = -1;    // the margin when a pair speaks (-1: margin)
};

Smoothing ContextModel::smoothing() const {
  Smoothing p{smooth_, inner_, margin_, min_class_, class_margin_ < 0 ? margin_ : class_margin_};
  p.pair_inner = pair_inner_;
  p.weight[0] = weight_[0];
  p.weight[1] = weight_[1];
  p.direct = direct_;
  p.pair_margin = pair_margin_;
  return p;
}

namespace {

std::size_t commonest(const WordForms& w) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < w.forms.size(); ++i)
    if (w.count[i] > w.count[best]) best = i;
  return best;
}

// What one side tells: the neighbour's records, its class's and those of
// the neighbour together with the one beyond it (any may be missing).
struct SideCounts {
  const std::vector<std::int64_t>* exact = nullptr;
  const std::vector<std::int64_t>* cls = nullptr;
  const std::vector<std::int64_t>* pair = nullptr;
  const std::vector<std::int64_t>* coarse = nullptr;  // the class of the shorter ending
};

std::int64_t at(const std::vector<std::int64_t>* v, std::size_t i) { return v && i < v->size() ? (*v)[i] : 0; }

double sum_of(const std::vector<std::int64_t>* v) {
  double sum = 0;
  if (v)
    for (const auto c : *v) sum += static_cast<double>(c);
  return sum;
}

// Frequency times the share of each form's occurrences seen beside the
// neighbour, each share drawn towards the neighbour's share of all the
// word's occurrences (by `smooth` occurrences), so that a form seen rarely
// is not judged by a handful of them. With the neighbour's class, the share
// is the class's so smoothed, times the neighbour's share of the form's
// occurrences in that class, drawn towards the neighbour's share of the
// class (by `inner`); a neighbour pair refines the share of its nearer
// neighbour the same way (by `pair_inner`). The commonest form (`common`)
// stays unless another that `may` accepts scores clearly higher.
template <class May, std::size_t N>
std::size_t bayes_pick(const WordForms& w, const SideCounts (&sides)[N], std::size_t common, const Smoothing& p,
                       May may, ChoiceInfo* info = nullptr) {
  double all = 0;
  for (auto c : w.count) all += static_cast<double>(c);
  if (all <= 0) return common;
  // Per side the levels that speak, coarsest first, with their sums.
  struct Level {
    const std::vector<std::int64_t>* v;
    double sum, k;
  };
  Level levels[N][4];
  std::size_t depth[N];
  bool own = false, pair = false;
  for (std::size_t k = 0; k < N; ++k) {
    depth[k] = 0;
    pair = pair || sides[k].pair;
    const double cls_sum = sum_of(sides[k].cls), coarse_sum = sum_of(sides[k].coarse);
    auto push = [&](const std::vector<std::int64_t>* v, double sum, double inner) {
      const double first = v == sides[k].cls || v == sides[k].coarse || p.direct < 0 ? p.smooth : p.direct;
      const double by = depth[k] == 0 ? first : inner;
      levels[k][depth[k]] = {v, sum, by};
      ++depth[k];
    };
    const double enough = static_cast<double>(std::max<std::int64_t>(1, p.min_class));
    if (sides[k].coarse && coarse_sum >= enough) push(sides[k].coarse, coarse_sum, p.smooth);
    if (sides[k].cls && cls_sum >= enough) push(sides[k].cls, cls_sum, p.inner);
    if (sides[k].exact) push(sides[k].exact, sum_of(sides[k].exact), p.inner);
    if (sides[k].pair) push(sides[k].pair, sum_of(sides[k].pair), p.pair_inner);
    own = own || sides[k].exact || sides[k].pair;
  }
  std::size_t best = common;
  double top = -1e300, now = -1e300;
  std::vector<double> scores(info ? w.forms.size() : 0, -1e300);
  for (std::size_t i = 0; i < w.forms.size(); ++i) {
    const double c = static_cast<double>(w.count[i]);
    if (c <= 0 || !may(i)) continue;
    double s = std::log(c);
    for (std::size_t k = 0; k < N; ++k) {
      double parent = c, parent_sum = all, side = 0;
      for (std::size_t d = 0; d < depth[k]; ++d) {
        const Level& l = levels[k][d];
        const double x = static_cast<double>(at(l.v, i));
        side += std::log((x + l.k * l.sum / parent_sum + 1e-9) / (parent + l.k));
        parent = x;
        parent_sum = l.sum;
      }
      s += p.weight[k < 2 ? k : 1] * side;
    }
    if (s > top) top = s, best = i;
    if (i == common) now = s;
    if (info) scores[i] = s;
  }
  const double margin = pair && p.pair_margin >= 0 ? p.pair_margin : own ? p.margin : p.class_margin;
  const std::size_t taken = top - now < margin ? common : best;
  if (info) {
    info->neighbours = true;
    double other = -1e300;
    for (std::size_t i = 0; i < scores.size(); ++i)
      if (i != taken) other = std::max(other, scores[i]);
    info->margin = other <= -1e299 ? 50 : scores[taken] - other;
    info->share = static_cast<double>(w.count[taken]) / all;
    info->total = all;
  }
  return taken;
}

}  // namespace

const std::string* ContextModel::choose(std::string_view word, std::string_view prev, std::string_view next, Rule rule,
                                        int letters, std::string_view prev2, std::string_view next2, int accented,
                                        ChoiceInfo* info) const {
  const WordForms* w = find(word);
  if (!w || w->forms.empty()) return nullptr;
  // The forms that may be taken: all, or those of `letters` letters (the
  // first 64 forms of a word; no word has nearly so many).
  std::uint64_t may_mask = ~std::uint64_t{0};
  if (letters > 0 || accented >= 0) {
    may_mask = 0;
    for (std::size_t i = 0; i < w->forms.size() && i < 64; ++i) {
      const std::string& f = w->forms[i];
      int n = 0;
      bool accent_there = false;
      for (std::size_t j = 0; j < f.size(); ++j) {
        if (is_mark_char(f[j])) {
          if (n - 1 == accented && (f[j] == '\'' || f[j] == '`' || f[j] == '^')) accent_there = true;
          continue;
        }
        ++n;
      }
      if ((letters <= 0 || n == letters) && (accented < 0 || accent_there)) may_mask |= std::uint64_t{1} << i;
    }
    if (may_mask == 0) return nullptr;
  }
  auto may_at = [&](std::size_t i) { return i < 64 ? ((may_mask >> i) & 1) != 0 : letters <= 0 && accented < 0; };
  auto commonest = [&](const WordForms& f) {
    std::size_t best = f.forms.size();
    for (std::size_t i = 0; i < f.forms.size(); ++i)
      if (may_at(i) && (best == f.forms.size() || f.count[i] > f.count[best])) best = i;
    return best;
  };
  // The commonest form when no neighbour speaks: its margin is its count's
  // over the next allowed form's.
  auto by_counts = [&](std::size_t taken) {
    if (info) {
      double all = 0, other = 0;
      for (std::size_t i = 0; i < w->forms.size(); ++i) {
        all += static_cast<double>(w->count[i]);
        if (i != taken && may_at(i)) other = std::max(other, static_cast<double>(w->count[i]));
      }
      const double c = static_cast<double>(w->count[taken]);
      info->neighbours = false;
      info->margin = other <= 0 ? 50 : c <= 0 ? -50 : std::log(c / other);
      info->share = all > 0 ? c / all : 1;
      info->total = all;
    }
    return &w->forms[taken];
  };
  if (rule == Rule::Majority) return by_counts(commonest(*w));
  const auto* left = [&]() -> const std::vector<std::int64_t>* {
    if ((rule == Rule::PlainVote || rule == Rule::NaiveBayesWords) && !is_word_token(prev)) return nullptr;
    auto it = w->after.find(prev);
    if (it == w->after.end() && classes_ != 0 && !hier_) it = w->after.find(class_of(prev));
    return it == w->after.end() ? nullptr : &it->second;
  }();
  const auto* right = [&]() -> const std::vector<std::int64_t>* {
    if ((rule == Rule::PlainVote || rule == Rule::NaiveBayesWords) && !is_word_token(next)) return nullptr;
    auto it = w->before.find(next);
    if (it == w->before.end() && classes_ != 0 && !hier_) it = w->before.find(class_of(next));
    return it == w->before.end() ? nullptr : &it->second;
  }();
  auto class_side = [&](const StringMap<std::vector<std::int64_t>>& side,
                        std::string_view nb) -> const std::vector<std::int64_t>* {
    if (!hier_ || classes_ == 0) return nullptr;
    const auto it = side.find(class_of(nb));
    return it == side.end() ? nullptr : &it->second;
  };
  const auto* left_class = class_side(w->after, prev);
  const auto* right_class = class_side(w->before, next);
  auto coarse_side = [&](const StringMap<std::vector<std::int64_t>>& side,
                         std::string_view nb) -> const std::vector<std::int64_t>* {
    if (!hier_ || coarse_ <= 0) return nullptr;
    const auto it = side.find(coarse_class_of(nb));
    return it == side.end() ? nullptr : &it->second;
  };
  const auto* left_coarse = rule == Rule::NaiveBayes ? coarse_side(w->after, prev) : nullptr;
  const auto* right_coarse = rule == Rule::NaiveBayes ? coarse_side(w->before, next) : nullptr;
  const std::size_t forms = w->forms.size();
  auto at = [](const std::vector<std::int64_t>* v, std::size_t i) -> std::int64_t {
    return v && i < v->size() ? (*v)[i] : 0;
  };
  // Without a record of either neighbour: the commonest form, unless the
  // next neighbour calls for another accent on the last letter, as it does
  // in the words written with several (tally_final_accents).
  if (!left && !right && !left_class && !right_class && !left_coarse && !right_coarse) {
    const std::size_t common = commonest(*w);
    if (rule != Rule::NaiveBayes || final_by_next_.empty()) return by_counts(common);
    auto row_of = [&](const std::string& key, const std::string& cls) -> const std::array<std::int64_t, 4>* {
      auto row = final_by_next_.find(key);
      if (row == final_by_next_.end() && !cls.empty()) row = final_by_next_.find(cls);
      return row == final_by_next_.end() ? nullptr : &row->second;
    };
    const std::array<std::int64_t, 4>* rows[2] = {row_of(std::string(next), class_of(next)), nullptr};
    if (final_prev_) {
      const std::string c = class_of(prev);
      rows[1] = row_of("<" + std::string(prev), c.empty() ? c : "<" + c);
    }
    if (!rows[0] && !rows[1]) return by_counts(common);
    double all = 0;
    for (std::size_t m = 0; m < 4; ++m) all += static_cast<double>(final_all_[m]);
    std::string rest_common, rest;
    const int accent_common = final_accent(w->forms[common], &rest_common);
    auto score = [&](std::size_t i, int accent) {
      const double prior = (static_cast<double>(final_all_[static_cast<std::size_t>(accent)]) + 1) / (all + 4);
      double s = std::log(static_cast<double>(w->count[i]));
      for (const auto* row : rows) {
        if (!row) continue;
        double near = 0;
        for (std::size_t m = 0; m < 4; ++m) near += static_cast<double>((*row)[m]);
        const double p =
            (static_cast<double>((*row)[static_cast<std::size_t>(accent)]) + final_k_ * prior) / (near + final_k_);
        s += std::log(p / prior);
      }
      return s;
    };
    const double now = score(common, accent_common);
    std::size_t best = common;
    double top = now;
    for (std::size_t i = 0; i < w->forms.size(); ++i) {
      if (i == common || !may_at(i) || w->count[i] <= 0) continue;
      const int accent = final_accent(w->forms[i], &rest);
      if (accent == accent_common || rest != rest_common) continue;
      const double sc = score(i, accent);
      if (sc > top) top = sc, best = i;
    }
    if (best == common || top - now < final_margin_) return by_counts(common);
    const std::string* taken = by_counts(best);
    if (info) {
      info->neighbours = true;
      info->margin = top - now;
    }
    return taken;
  }
  std::size_t best = commonest(*w);
  if (rule == Rule::PlainVote || rule == Rule::Vote) {
    std::int64_t top = 0;
    for (std::size_t i = 0; i < forms; ++i) {
      if (!may_at(i)) continue;
      const std::int64_t s = at(left, i) + at(right, i);
      if (s > top) top = s, best = i;
    }
    return &w->forms[best];
  }
  if (rule == Rule::StrongerSide) {
    // Each side on its own: the forms' counts beside the neighbour, drawn
    // towards the word's own shares by smooth_ occurrences; the side whose
    // best form most outscores the commonest decides.
    const std::size_t common = commonest(*w);
    double all = 0;
    for (std::size_t i = 0; i < forms; ++i) all += static_cast<double>(w->count[i]);
    double gain = 0;
    std::size_t pick = common;
    for (const auto* side : {left, right}) {
      if (!side) continue;
      auto p = [&](std::size_t i) {
        return (static_cast<double>(at(side, i)) + smooth_ * static_cast<double>(w->count[i]) / all + 1e-9);
      };
      const double base = std::log(p(common));
      for (std::size_t i = 0; i < forms; ++i) {
        if (!may_at(i) || w->count[i] <= 0) continue;
        const double g = std::log(p(i)) - base;
        if (g > gain) gain = g, pick = i;
      }
    }
    return &w->forms[gain < margin_ ? common : pick];
  }
  const std::vector<std::int64_t>*left_pair = nullptr, *right_pair = nullptr;
  if (rule == Rule::NaiveBayes) {
    std::string key;
    if (!prev2.empty()) {
      key.assign(prev2).append(1, ' ').append(prev);
      if (const auto it = w->after.find(key); it != w->after.end()) left_pair = &it->second;
    }
    if (!next2.empty()) {
      key.assign(next).append(1, ' ').append(next2);
      if (const auto it = w->before.find(key); it != w->before.end()) right_pair = &it->second;
    }
  }
  const SideCounts sides[2] = {{left, left_class, left_pair, left_coarse},
                               {right, right_class, right_pair, right_coarse}};
  return &w->forms[bayes_pick(*w, sides, commonest(*w), smoothing(), may_at, info)];
}

std::int64_t ContextModel::count_of(const std::string& word, const std::string& form, std::string_view side,
                                    const std::string& neighbour) const {
  const WordForms* w = find(word);
  if (!w) return 0;
  std::size_t i = 0;
  while (i < w->forms.size() && w->forms[i] != form) ++i;
  if (i == w->forms.size()) return 0;
  if (side.empty()) return w->count[i];
  const auto& map = side == "after" ? w->after : w->before;
  const auto it = map.find(neighbour);
  return it == map.end() || i >= it->second.size() ? 0 : it->second[i];
}

std::vector<std::string> ContextModel::lines(std::int64_t min_neighbour, std::int64_t min_confirming,
                                             const ContextModel* already) const {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < words_.size(); ++k) {
    const WordForms& w = words_[k];
    std::size_t seen = 0;
    for (auto c : w.count) seen += c > 0;
    if (seen < 2) continue;
    const std::string& word = order_[k];
    auto beyond = [&](std::size_t i, std::int64_t n, std::string_view how, const std::string& nb) {
      return already ? n - already->count_of(word, w.forms[i], how, nb) : n;
    };
    for (std::size_t i = 0; i < w.forms.size(); ++i) {
      const std::int64_t n = beyond(i, w.count[i], {}, {});
      if (n > 0) out.push_back(word + ' ' + w.forms[i] + ' ' + std::to_string(n));
    }
    auto side = [&](const auto& map, const char* how) {
      std::vector<const StringMap<std::vector<std::int64_t>>::value_type*> rows;
      for (const auto& kv : map) {
        std::int64_t sum = 0;
        for (auto c : kv.second) sum += c;
        if (sum < min_neighbour || is_pair(kv.first)) continue;
        if (is_class(kv.first) && sum < min_class_) continue;
        if (sum < min_confirming && prune_by_classes_) {
          // This side alone: does the record change the choice from what its
          // class (or, without one, the commonest form) gives?
          const std::size_t common = commonest(w);
          const Smoothing p = smoothing();
          auto any = [](std::size_t) { return true; };
          const std::vector<std::int64_t>* cls = nullptr;
          if (!is_class(kv.first))
            if (const auto it = map.find(class_of(kv.first)); it != map.end()) cls = &it->second;
          const SideCounts with[2] = {{&kv.second, cls}, {}};
          const SideCounts without[2] = {{nullptr, cls}, {}};
          const std::size_t want = bayes_pick(w, with, common, p, any);
          if (want == (cls ? bayes_pick(w, without, common, p, any) : common)) continue;
        } else if (sum < min_confirming) {
          // This side alone: does it move the choice off the commonest form?
          const std::size_t common = commonest(w);
          double all = 0;
          for (auto c : w.count) all += static_cast<double>(c);
          const double share = all > 0 ? static_cast<double>(sum) / all : 0;
          const double k = direct_ < 0 ? smooth_ : direct_;  // as the choice smooths a neighbour on its own
          std::size_t best = common;
          double top = -1e300, now = -1e300;
          for (std::size_t i = 0; i < w.forms.size(); ++i) {
            const double c = static_cast<double>(w.count[i]);
            if (c <= 0) continue;
            const double v = i < kv.second.size() ? static_cast<double>(kv.second[i]) : 0;
            const double sc = std::log(c) + std::log((v + k * share + 1e-9) / (c + k));
            if (sc > top) top = sc, best = i;
            if (i == common) now = sc;
          }
          if (best == common || top - now < keep_margin_) continue;
        }
        rows.push_back(&kv);
      }
      // A pair of neighbours is kept when it is seen often or changes what
      // the records kept so far give for this side.
      std::unordered_map<std::string_view, const std::vector<std::int64_t>*> kept;
      for (const auto* kv : rows) kept.emplace(kv->first, &kv->second);
      auto kept_of = [&](std::string_view nb) -> const std::vector<std::int64_t>* {
        const auto it = kept.find(nb);
        return it == kept.end() ? nullptr : it->second;
      };
      const bool after = how[0] == 'a';
      for (const auto& kv : map) {
        if (!is_pair(kv.first)) continue;
        std::int64_t sum = 0;
        for (auto c : kv.second) sum += c;
        if (sum < std::max(min_neighbour, min_pair_)) continue;
        if (sum < pair_confirming_) {
          const std::string_view near = near_of(kv.first, after);
          const auto* exact = kept_of(near);
          const std::string cls_name = class_of(near), coarse_name = coarse_class_of(near);
          const auto* cls = cls_name.empty() ? nullptr : kept_of(cls_name);
          const auto* coarse = coarse_name.empty() ? nullptr : kept_of(coarse_name);
          const SideCounts with[1] = {{exact, cls, &kv.second, coarse}};
          const SideCounts without[1] = {{exact, cls, nullptr, coarse}};
          auto any = [](std::size_t) { return true; };
          const Smoothing p = smoothing();
          const std::size_t common = commonest(w);
          if (bayes_pick(w, with, common, p, any) == bayes_pick(w, without, common, p, any)) continue;
        }
        rows.push_back(&kv);
      }
      std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->first < b->first; });
      for (const auto* kv : rows)
        for (std::size_t i = 0; i < kv->second.size(); ++i) {
          const std::int64_t n = beyond(i, kv->second[i], how, kv->first);
          if (n > 0) out.push_back(word + ' ' + w.forms[i] + ' ' + std::to_string(n) + ' ' + how + ' ' + kv->first);
        }
    };
    side(w.after, "after");
    side(w.before, "before");
  }
  return out;
}

std::vector<std::string> ContextModel::all_lines() const {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < words_.size(); ++k) {
    const WordForms& w = words_[k];
    const std::string& word = order_[k];
    for (std::size_t i = 0; i < w.forms.size(); ++i)
      if (w.own[i] > 0) out.push_back(word + ' ' + w.forms[i] + ' ' + std::to_string(w.own[i]));
    auto side = [&](const auto& map, const char* how) {
      std::vector<const std::string*> names;
      for (const auto& kv : map) names.push_back(&kv.first);
      std::sort(names.begin(), names.end(), [](auto* a, auto* b) { return *a < *b; });
      for (const std::string* nb : names) {
        const auto& v = map.at(*nb);
        for (std::size_t i = 0; i < v.size(); ++i)
          if (v[i] > 0) out.push_back(word + ' ' + w.forms[i] + ' ' + std::to_string(v[i]) + ' ' + how + ' ' + *nb);
      }
    };
    side(w.after, "after");
    side(w.before, "before");
  }
  return out;
}

std::string quoted_excerpt(std::string_view line) {
  constexpr std::size_t kMost = 80;  // bytes of the line shown
  std::string shown;
  for (std::size_t i = 0; i < line.size() && i < kMost; ++i) {
    const auto b = static_cast<std::uint8_t>(line[i]);
    if (b < 0x20 || b == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[b >> 4];
      shown += kHex[b & 15];
    } else {
      shown += static_cast<char>(b);
    }
  }
  shown = cp1251::to_utf8(shown);
  if (line.size() > kMost) shown += "... (" + std::to_string(line.size()) + " bytes)";
  return shown;
}

namespace {

// Reads the records of the base into a model, one line at a time; a bad line
// throws rubrikon::Error with the path and the line number.
class RecordReader {
 public:
  // `checked`: the records were all read and found right before, from the
  // same bytes (the image's record index vouches for them), so the checks
  // that only find faults are left out; what is added is the same.
  explicit RecordReader(const std::string& path, bool checked = false) : path_(path), checked_(checked) {}

  // Adds the record `raw`, line `number`; an empty line is none. The key of
  // the record (its word) is word() afterwards.
  void add(ContextModel& model, std::string_view raw, int number) {
    word.clear();
    if (raw.empty()) return;
    auto bad = [&](const char* why) {
      return Error("Bad context record (" + std::string(why) + "): '" + quoted_excerpt(raw) + "'", path_, number);
    };
    if (!checked_)
      for (const char c : raw)
        if (static_cast<std::uint8_t>(c) < 0x20) throw bad("a control character inside");
    std::size_t count = 0, from = 0;
    for (;;) {
      const std::size_t sp = raw.find(' ', from);
      if (count == fields.size()) throw bad("expected WORD FORM COUNT [after|before NEIGHBOUR [NEIGHBOUR]]");
      fields[count++] = raw.substr(from, sp == std::string_view::npos ? std::string_view::npos : sp - from);
      if (sp == std::string_view::npos) break;
      from = sp + 1;
    }
    if (count != 3 && count != 5 && count != 6)
      throw bad("expected WORD FORM COUNT [after|before NEIGHBOUR [NEIGHBOUR]]");
    for (std::size_t f = 0; f < count; ++f)
      if (fields[f].empty()) throw bad("an empty field");
    auto lower_into = [](std::string& out, std::string_view in) {
      out.assign(in);
      for (char& c : out) c = static_cast<char>(cp1251::lower(static_cast<std::uint8_t>(c)));
    };
    lower_into(word, fields[0]);
    lower_into(form, fields[1]);
    if (!checked_) {
      const auto letters = letters_of(form);
      if (!letters) throw bad("a mark where none can stand");
      if (key_of(*letters) != word) throw bad("the form is not a form of the word");
    }
    const std::int32_t n = bases::to_int(fields[2], path_, number);
    if (n <= 0) throw bad("the count must be positive");
    if (count == 3) {
      model.add(word, form, n);
      return;
    }
    lower_into(neighbour, fields[4]);
    if (count == 6) {
      std::string second;
      lower_into(second, fields[5]);
      neighbour.append(1, ' ').append(second);
    }
    const std::string_view how = fields[3];
    auto is = [&](std::string_view w) {
      if (how.size() != w.size()) return false;
      for (std::size_t i = 0; i < w.size(); ++i)
        if (cp1251::lower(static_cast<std::uint8_t>(how[i])) != static_cast<std::uint8_t>(w[i])) return false;
      return true;
    };
    if (is("after"))
      model.add(word, form, n, neighbour, {});
    else if (is("before"))
      model.add(word, form, n, {}, neighbour);
    else
      throw bad("expected after or before");
  }

  std::string word;  // the key of the last record added; empty for an empty line

 private:
  const std::string& path_;
  bool checked_;
  std::string form, neighbour;
  std::array<std::string_view, 6> fields;
};

// Where each word's records stand in the base: runs of whole lines, each
// from the first line of the word to the line before the next other word's
// record, in file order. Kept in the compiled image, so that a text's words
// are read from the base without the rest.
struct RecordIndex {
  struct Run {
    std::uint64_t offset = 0, bytes = 0;  // in the file
    std::int64_t first_line = 0;          // the number of its first line
  };
  struct Key {
    std::uint32_t offset = 0, length = 0;  // in `keys`
    std::uint32_t first_run = 0, runs = 0;
  };
  std::string keys;
  std::vector<Key> sorted;  // by key
  std::vector<Run> runs;

  std::string_view key(const Key& k) const { return std::string_view(keys).substr(k.offset, k.length); }
  const Key* find(std::string_view word) const {
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), word,
                                     [&](const Key& k, std::string_view w) { return key(k) < w; });
    return it != sorted.end() && key(*it) == word ? &*it : nullptr;
  }

  std::string save() const {
    bases_detail::ImageWriter w;
    w.put_bytes(keys);
    w.put_vector(sorted);
    w.put_vector(runs);
    return w.take();
  }
  static std::optional<RecordIndex> load(std::string_view payload, std::uint64_t file_size) {
    bases_detail::ImageReader r(payload);
    RecordIndex ix;
    ix.keys = r.get_bytes();
    ix.sorted = r.get_vector<Key>();
    ix.runs = r.get_vector<Run>();
    if (!r.whole()) return std::nullopt;
    for (const Key& k : ix.sorted)
      if (std::uint64_t{k.offset} + k.length > ix.keys.size() || std::uint64_t{k.first_run} + k.runs > ix.runs.size())
        return std::nullopt;
    for (const Run& run : ix.runs)
      if (run.offset > file_size || run.bytes > file_size - run.offset) return std::nullopt;
    return ix;
  }
};

// The layout of RecordIndex in the image.
const std::string kRecordIndexKind = std::string("context-records 1 built ") + __DATE__ + " " + __TIME__;

// Every record of the base's bytes `data` (read from `path`); with `index`,
// also where each word's records stand.
ContextModel read_records(const std::string& path, std::string_view data, RecordIndex* index) {
  ContextModel model;
  const std::vector<std::string_view> lines = bases::split_lines(data, path);
  // Every writer of the base ends each record with its line end; a last
  // record without one was cut short (a full disk, a copy broken off), and
  // its count or neighbour may be cut with it.
  if (const std::size_t end = bases::readable_end(data, path);
      end > 0 && data[end - 1] != '\n' && data[end - 1] != '\r')
    throw Error("Bad context record (cut short: the last line has no line end): '" +
                    quoted_excerpt(lines.empty() ? std::string_view{} : lines.back()) + "'",
                path, static_cast<int>(lines.size()));
  RecordReader reader(path);
  StringMap<std::vector<RecordIndex::Run>> runs;
  std::vector<std::string> order;
  std::vector<RecordIndex::Run>* open = nullptr;  // the run of the last record's word
  std::string open_word;
  auto start_of = [&](std::size_t i) {
    return static_cast<std::uint64_t>(i < lines.size() ? lines[i].data() - data.data() : data.size());
  };
  int number = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ++number;
    reader.add(model, lines[i], number);
    if (!index || reader.word.empty()) continue;
    if (open && reader.word == open_word) continue;
    if (open) open->back().bytes = start_of(i) - open->back().offset;
    auto [it, added] = runs.try_emplace(reader.word);
    if (added) order.push_back(reader.word);
    it->second.push_back({start_of(i), 0, number});
    open = &it->second;  // until the next word is added
    open_word = reader.word;
  }
  model.finish();
  if (!index) return model;
  if (open) open->back().bytes = start_of(lines.size()) - open->back().offset;
  std::sort(order.begin(), order.end());
  for (const std::string& w : order) {
    const auto& r = runs.find(w)->second;
    index->sorted.push_back({static_cast<std::uint32_t>(index->keys.size()), static_cast<std::uint32_t>(w.size()),
                             static_cast<std::uint32_t>(index->runs.size()), static_cast<std::uint32_t>(r.size())});
    index->keys += w;
    index->runs.insert(index->runs.end(), r.begin(), r.end());
  }
  return model;
}

// The keys of the words of `text`, as occurrences() gives them.
std::vector<std::string> keys_of(const WorkingText& text) {
  StringMap<char> seen;
  std::vector<std::string> keys;
  std::string lower;
  const int n = text.length();
  for (int p = 1; p <= n;) {
    if (!grabber::is_word_char(text.at(p))) {
      ++p;
      continue;
    }
    int e = p;
    while (e <= n && grabber::is_word_char(text.at(e))) ++e;
    lower_word(text, p, e - p, lower);
    std::string key = key_of_lower(lower);
    if (seen.try_emplace(key, 0).second) keys.push_back(std::move(key));
    p = e;
  }
  return keys;
}

// The records of `keys` alone, read from the base open as `fd` by `index`.
std::optional<ContextModel> read_records_of(const std::string& path, int fd, const RecordIndex& index,
                                            const std::vector<std::string>& keys) {
  std::vector<const RecordIndex::Run*> wanted;
  for (const std::string& k : keys)
    if (const RecordIndex::Key* key = index.find(k))
      for (std::uint32_t r = 0; r < key->runs; ++r) wanted.push_back(&index.runs[key->first_run + r]);
  // In file order, as a full read adds them.
  std::sort(wanted.begin(), wanted.end(), [](auto* a, auto* b) { return a->offset < b->offset; });
  ContextModel model;
  RecordReader reader(path, true);
  std::string bytes;
  for (const RecordIndex::Run* run : wanted) {
    bytes.resize(static_cast<std::size_t>(run->bytes));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(run->offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return std::nullopt;
      done += static_cast<std::size_t>(n);
    }
    int number = static_cast<int>(run->first_line);
    bases::for_each_line(bytes, path, [&](std::string_view line) { reader.add(model, line, number++); });
  }
  model.finish();
  return model;
}

struct KeptModel {
  std::mutex mutex;
  std::condition_variable done;
  bool reading = false;  // a thread reads the whole base
  std::uintmax_t size = 0;
  std::filesystem::file_time_type time;
  std::shared_ptr<const ContextModel> model;  // the whole base
};

// The record index last read from the image, kept while the image hands out
// the same section for the file as it is (the image checks the file at each
// find()): each document of a batch reads it once, not again.
struct KeptIndex {
  std::mutex mutex;
  const char* payload = nullptr;
  std::size_t payload_size = 0;
  std::int64_t file_size = -1, mtime_ns = 0;
  std::shared_ptr<const RecordIndex> index;
};

// The image's record index of the base open as `fd` with fstat() `st`;
// null when the image has none for the file as it is.
std::shared_ptr<const RecordIndex> record_index(const Database& db, int fd, const struct stat& st) {
  const auto payload = db.image()->find(kContextBase, kRecordIndexKind, fd, st);
  if (!payload) return nullptr;
  KeptIndex& kept = db.part<KeptIndex>();
  const std::int64_t mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  const std::lock_guard<std::mutex> lock(kept.mutex);
  if (kept.index && kept.payload == payload->data() && kept.payload_size == payload->size() &&
      kept.file_size == st.st_size && kept.mtime_ns == mtime_ns)
    return kept.index;
  auto index = RecordIndex::load(*payload, static_cast<std::uint64_t>(st.st_size));
  if (!index) return nullptr;
  kept.index = std::make_shared<const RecordIndex>(std::move(*index));
  kept.payload = payload->data();
  kept.payload_size = payload->size();
  kept.file_size = st.st_size;
  kept.mtime_ns = mtime_ns;
  return kept.index;
}

class IndexWords final : public ContextWords {
 public:
  explicit IndexWords(std::shared_ptr<const RecordIndex> index) : index_(std::move(index)) {}
  bool has(std::string_view word) const override { return index_->find(word) != nullptr; }

 private:
  std::shared_ptr<const RecordIndex> index_;
};

class ModelWords final : public ContextWords {
 public:
  explicit ModelWords(std::shared_ptr<const ContextModel> model) : model_(std::move(model)) {}
  bool has(std::string_view word) const override { return model_->find(word) != nullptr; }

 private:
  std::shared_ptr<const ContextModel> model_;
};

}  // namespace

ContextModel read_context_base(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return ContextModel{};
  const bases::FileLines file = bases::read_lines(path);
  return read_records(path, file.data, nullptr);
}

std::shared_ptr<const ContextModel> context_base(const Database& db) { return context_base(db, nullptr); }

std::shared_ptr<const ContextModel> context_base(const Database& db, const WorkingText* text) {
  KeptModel& kept = db.part<KeptModel>();
  const std::string path = db.path(kContextBase);
  std::error_code ec;
  const bool present = std::filesystem::exists(path, ec);
  const std::uintmax_t size = present ? std::filesystem::file_size(path, ec) : 0;
  const auto time = present ? std::filesystem::last_write_time(path, ec) : std::filesystem::file_time_type{};
  // The whole base is read once for all who ask for it meanwhile: they wait
  // for the reader. A look-up for a text's words that the image can serve
  // does not wait: it reads the records of its words meanwhile.
  const bool whole = !text || !present || !db.image();
  {
    std::unique_lock<std::mutex> lock(kept.mutex);
    if (whole) kept.done.wait(lock, [&] { return !kept.reading; });
    if (kept.model && kept.size == size && kept.time == time) return kept.model;
    if (whole) kept.reading = true;
  }
  struct Done {
    KeptModel& kept;
    bool on;
    ~Done() {
      if (!on) return;
      {
        const std::lock_guard<std::mutex> lock(kept.mutex);
        kept.reading = false;
      }
      kept.done.notify_all();
    }
  } done{kept, whole};
  if (!present || !db.image()) {
    auto model = std::make_shared<const ContextModel>(read_context_base(path));
    const std::lock_guard<std::mutex> lock(kept.mutex);
    kept.size = size;
    kept.time = time;
    kept.model = model;
    return model;
  }
  struct stat st {};
  bases::WatchedFile file = bases::WatchedFile::open(path, &st);
  if (text)
    if (const auto index = record_index(db, file.fd(), st))
      if (auto model = read_records_of(path, file.fd(), *index, keys_of(*text)))
        return std::make_shared<const ContextModel>(std::move(*model));
  // The image's record index, when it is the base's as it is, stays.
  const bool indexed = db.image()->find(kContextBase, kRecordIndexKind, file.fd(), st).has_value();
  std::string data;
  file.read_all(path, data, &st);
  RecordIndex index;
  auto model = std::make_shared<const ContextModel>(read_records(path, data, indexed ? nullptr : &index));
  if (!indexed && file.stamp().size >= 0)
    db.image()->put(kContextBase, kRecordIndexKind, st, data.size(), bases_detail::bytes_hash(data), index.save());
  const std::lock_guard<std::mutex> lock(kept.mutex);
  kept.size = size;
  kept.time = time;
  kept.model = model;
  return model;
}

std::shared_ptr<const ContextWords> context_words(const Database& db) {
  if (db.image()) {
    const std::string path = db.path(kContextBase);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      struct stat st {};
      bases::WatchedFile file = bases::WatchedFile::open(path, &st);
      if (auto index = record_index(db, file.fd(), st)) return std::make_shared<IndexWords>(std::move(index));
    }
  }
  return std::make_shared<ModelWords>(context_base(db));
}

}  // namespace rubrikon::context
