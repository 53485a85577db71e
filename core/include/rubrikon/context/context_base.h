#pragma once
// The context base "ctxbasen.txt": which of a word's written forms its
// neighbours call for.
//
// Many words are written in more than one form (мѧ̀ / мѧ, тебѣ̀ / тебе, a final
// grave before another word and an acute before a stop). The other bases give
// a word one form; this one keeps, for a word met in several forms, how often
// each form was seen, and how often after a given previous word or before a
// given next word.
//
// A line is one record, fields separated by single spaces, code page 1251:
//
//   WORD FORM COUNT                   FORM seen COUNT times
//   WORD FORM COUNT after PREVIOUS    ... directly after PREVIOUS
//   WORD FORM COUNT before NEXT       ... directly before NEXT
//   WORD FORM COUNT after PREV2 PREV  ... after PREV, with PREV2 before it
//   WORD FORM COUNT before NEXT NEXT2 ... before NEXT, with NEXT2 after it
//
// WORD is the word in modern letters, as it is typed (мя); a neighbour under
// a titla that the title lines leave spelt out is keyed so too (Ѻ҆ц҃а̀ is
// отца, see spelt_out.h), one they title by its letters (сн҃а is сна), as
// the stage meets each in a typed text. FORM is the word as
// written: its letters in the page's codes (w for omega, z for ꙗ, э for iat,
// ...), each letter followed by the mark its face gives it: ' acute, ` grave,
// ^ circumflex, ) breathing, )' )` )^ breathing with an accent, ~ erok
// ("мя`" is мѧ̀). A neighbour is a word in modern letters, a punctuation mark
// (the first character other than a blank between the two words: , . : ; !
// ...), $ for the edge of a paragraph, or a class: -END, a hyphen and the
// last three letters of a word (all of a shorter one), for every word
// neighbour that ends so, and -. for the stops . ; : ! ?. Learning counts
// each word or stop neighbour also under its class, and each neighbour
// together with the one beyond it (PREV2: the word before a punctuation
// mark, else the neighbour before the word PREV; a pair is stored only
// where it changes the choice). Case is ignored
// everywhere; the form's letters take the case of the word in the text.
//
// Records of the same word, form and neighbour add up, so a line added by
// hand weighs like a learnt one, and learning again adds its counts.
//
// A word whose forms the base lists is decided as follows: each form scores
// the product of its frequency and, on each side that has records, its
// share of occurrences seen beside that neighbour. The share of a
// neighbour with a class is the class's share (drawn towards the class's
// share of all the word's occurrences, by 3 occurrences) times the
// neighbour's share within the class (drawn towards its share of the
// class's occurrences, by 10), or the class's share alone when the
// neighbour has no record (a class seen fewer than 3 times beside the word
// is not used); other neighbours, and those whose class has no record, are
// drawn towards their share of all occurrences directly (by 5). A pair with a
// record multiplies in its share within the nearer neighbour's occurrences
// (drawn towards the pair's share of them, by 20). The commonest
// form is taken unless another scores clearly higher (by a factor e^0.7;
// e^2 when only classes speak, neither neighbour having a record of its
// own).
// Without any record of either neighbour the commonest form is taken.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rubrikon/working_text.h"

namespace rubrikon {
class Database;
}

namespace rubrikon::context {

class SpeltOut;

inline constexpr std::string_view kContextBase = "ctxbasen.txt";
// The neighbour at the edge of a paragraph (or of the text).
inline constexpr std::string_view kEdge = "$";

// One word of a text as the context stage and context learning see it.
struct Occurrence {
  int start = 0, length = 0;  // in the text, from 1
  std::string word;           // modern letters, lower case: the key
  std::string form;           // the written form (see above); empty when not learnable
  std::string prev, next;     // the neighbours
  // The neighbours beyond them, in the same paragraph: before `prev` (the
  // word before a punctuation mark), after `next`; empty at an edge.
  std::string prev2, next2;
  int paragraph = 0;  // counted from 0
};

// The words of `text`, in order. A word is a run of grabber word characters;
// a word under a titla, a word with digits or one with a face outside the
// Irmologion marks gets an empty form (it is still a neighbour).
// With `wanted`, only the words it accepts (by their key) get their form.
// With `spelt`, a word under a titla is keyed as the context stage will meet
// it in a typed text (SpeltOut::neighbour_key): by the word spelt out where
// the title lines leave that spelt out, else by its letters.
std::vector<Occurrence> occurrences(const WorkingText& text,
                                    const std::function<bool(const std::string& word)>& wanted = {},
                                    const SpeltOut* spelt = nullptr);

// The form of the characters [start, start + length) of `text`; empty when
// one of them is titled or carries a face this base cannot write.
std::string form_of(const WorkingText& text, int start, int length);

// How the forms are chosen: the shipped way and the simpler ones it was
// measured against.
enum class Rule {
  Majority,         // always the commonest form
  PlainVote,        // the form seen most often after PREV plus before NEXT, words only
  Vote,             // the same, punctuation and paragraph edges counted as neighbours
  NaiveBayes,       // frequency times smoothed neighbour shares (the shipped rule, with the neighbours' endings)
  NaiveBayesWords,  // the same, word neighbours only
  StrongerSide,     // the side whose neighbour most clearly calls for a form decides alone
};

// A neighbour that stands for the words of one ending (-END).
bool is_class(std::string_view neighbour);

// Maps keyed by a string and looked up by a string_view without a copy.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// A map keyed by a string, looked up by a string_view: its entries in one
// array in the order they came, found through a table of their numbers with
// open addressing, so that a look-up touches two places in memory and adding
// allocates nothing per entry. A reference to an entry holds until the next
// entry is added; nothing is ever removed but by clear().
template <class V>
class StringMap {
 public:
  using value_type = std::pair<std::string, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() {
    entries_.clear();
    table_.clear();
  }

  iterator find(std::string_view key) {
    const std::size_t i = index_of(key, StringHash{}(key));
    return i == kNone ? end() : begin() + static_cast<std::ptrdiff_t>(i);
  }
  const_iterator find(std::string_view key) const {
    const std::size_t i = index_of(key, StringHash{}(key));
    return i == kNone ? end() : begin() + static_cast<std::ptrdiff_t>(i);
  }
  std::size_t count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
  const V& at(std::string_view key) const {
    const auto it = find(key);
    if (it == end()) throw std::out_of_range("StringMap::at");
    return it->second;
  }
  template <class... Args>
  std::pair<iterator, bool> try_emplace(std::string_view key, Args&&... args) {
    const std::size_t h = StringHash{}(key);
    if (const std::size_t i = index_of(key, h); i != kNone) return {begin() + static_cast<std::ptrdiff_t>(i), false};
    if ((entries_.size() + 1) * 2 > table_.size()) grow();
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                          std::forward_as_tuple(std::forward<Args>(args)...));
    place(h, entries_.size() - 1);
    return {end() - 1, true};
  }
  std::pair<iterator, bool> emplace(std::string_view key, V value) { return try_emplace(key, std::move(value)); }
  V& operator[](std::string_view key) { return try_emplace(key).first->second; }

 private:
  static constexpr std::size_t kNone = ~std::size_t{0};
  // A slot: 0 empty, else the entry's number + 1 in the low half and the
  // key's hash in the high half (most keys that differ are told apart
  // without comparing them).
  static std::uint64_t tag(std::size_t h) { return static_cast<std::uint64_t>(h) & 0xFFFFFFFF00000000ull; }
  std::size_t index_of(std::string_view key, std::size_t h) const {
    if (table_.empty()) return kNone;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t s = h & mask;; s = (s + 1) & mask) {
      const std::uint64_t slot = table_[s];
      if (slot == 0) return kNone;
      if ((slot & 0xFFFFFFFF00000000ull) == tag(h)) {
        const std::size_t i = static_cast<std::size_t>(slot & 0xFFFFFFFFull) - 1;
        if (entries_[i].first == key) return i;
      }
    }
  }
  void place(std::size_t h, std::size_t i) {
    const std::size_t mask = table_.size() - 1;
    std::size_t s = h & mask;
    while (table_[s] != 0) s = (s + 1) & mask;
    table_[s] = tag(h) | static_cast<std::uint64_t>(i + 1);
  }
  void grow() {
    table_.assign(std::max<std::size_t>(8, table_.size() * 2), 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) place(StringHash{}(entries_[i].first), i);
  }
  std::vector<value_type> entries_;
  std::vector<std::uint64_t> table_;  // a power of two long, at most half full
};

// The words of `text` one at a time, with the neighbours occurrences() gives
// them, each key and neighbour by number: a name is kept once however often
// the text has it, so that walking a large text costs no string per word and
// holds three words at a time. Number 0 is the empty name.
class WordWalk {
 public:
  struct Word {
    int start = 0, length = 0;  // in the text, from 1
    std::uint32_t word = 0;     // the key
    std::uint32_t prev = 0, next = 0, prev2 = 0, next2 = 0;
    int paragraph = 0;
  };
  explicit WordWalk(const WorkingText& text, const SpeltOut* spelt = nullptr);
  ~WordWalk();
  WordWalk(const WordWalk&) = delete;
  WordWalk& operator=(const WordWalk&) = delete;
  // The next word of the text into `w`; false after the last.
  bool next(Word& w);
  const std::string& name(std::uint32_t id) const;
  // The names numbered so far (numbers below this are given).
  std::size_t names() const;
  // The form of the characters [start, start + length), as form_of() gives it.
  std::string form(int start, int length);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// How sure a choice is (for the review of the words): what spoke, and by
// how much the taken form won.
struct ChoiceInfo {
  bool neighbours = false;  // a neighbour, its class or a pair had a record: not the commonest by default
  // Natural log of the taken form's score over the best other form's (the
  // forms' counts alone when no neighbour spoke); large when no other may be taken.
  double margin = 0;
  double share = 1;  // the taken form's share of the word's occurrences
  double total = 0;  // the word's occurrences, all forms
};

struct WordForms {
  std::vector<std::string> forms;
  std::vector<std::int64_t> count;  // as the choice takes it (see ContextModel::finish)
  std::vector<std::int64_t> own;    // the records of the form on its own
  // neighbour -> count per form (same order as `forms`)
  StringMap<std::vector<std::int64_t>> after, before;
  std::int64_t total() const;
};

// The parameters of one choice (context_base.cpp).
struct Smoothing;

class ContextModel {
 public:
  // Adds `n` to the count of `form` of `word` (after `prev`, or before
  // `next`, or on its own when both are empty).
  void add(std::string_view word, std::string_view form, std::int64_t n, std::string_view prev = {},
           std::string_view next = {});
  // Counts every learnable word of `words` with its two neighbours.
  void learn(const std::vector<Occurrence>& words);
  // After the last add(): a form seen only beside neighbours gets as its
  // count the larger of its sums on either side.
  void finish();

  // The form for `word` between `prev` and `next`, among those of `letters`
  // letters when that is given, and among those with an accent on the letter
  // `accented` (counted from 0) when that is given; nullptr when the base
  // lists no such form. `prev2` and `next2` are the neighbours beyond
  // (Occurrence).
  const std::string* choose(std::string_view word, std::string_view prev, std::string_view next,
                            Rule rule = Rule::NaiveBayes, int letters = 0, std::string_view prev2 = {},
                            std::string_view next2 = {}, int accented = -1, ChoiceInfo* info = nullptr) const;

  // The records to store: words with two forms or more, each neighbour
  // seen at least `min_neighbour` times with the word. In order of the words'
  // first appearance.
  // A neighbour seen fewer than `min_confirming` times is kept only when on
  // its own it would call for another form than the commonest. With
  // `already` (the base as it is), each record gives only what its count
  // exceeds the base's: learning the same documents again adds nothing, and
  // learning more documents adds what they bring.
  std::vector<std::string> lines(std::int64_t min_neighbour = 1, std::int64_t min_confirming = 0,
                                 const ContextModel* already = nullptr) const;
  // The count of one record: `side` "" (the form on its own), "after" or
  // "before" `neighbour`.
  std::int64_t count_of(const std::string& word, const std::string& form, std::string_view side = {},
                        const std::string& neighbour = {}) const;

  // Every record, one line each with its summed count, in order of the
  // words' first appearance: what "Sort bases" leaves of the base.
  std::vector<std::string> all_lines() const;

  std::size_t words() const { return words_.size(); }
  bool empty() const { return words_.empty(); }
  const WordForms* find(std::string_view word) const;
  // The add-k smoothing of the neighbour shares (for measuring).
  void set_smoothing(double k) { smooth_ = k; }
  // How much more (natural log of the score) another form must score than
  // the current one to replace it (for measuring).
  void set_margin(double m) { margin_ = m; }
  // The classes of word neighbours (for measuring): 0 none, -1 one class
  // for every word, N the word's last N letters (the shipped rule: 3,
  // hierarchical, 10). With `hierarchical`, a neighbour's share is drawn
  // towards its class's (by `inner` occurrences); without, the class stands
  // in only for neighbours without records.
  // A class seen fewer than `min_class` times beside the word is not
  // used, nor stored.
  void set_classes(int c, bool hierarchical = false, double inner = 10, std::int64_t min_class = 3) {
    classes_ = c;
    hier_ = hierarchical;
    inner_ = inner;
    min_class_ = min_class;
  }
  std::string class_of(std::string_view neighbour) const;
  // The coarser class of a word neighbour, its last `letters` letters
  // written after two hyphens (--EN), between the word and the ending of
  // class_of (for measuring; 0: none).
  void set_coarse_classes(int letters) { coarse_ = letters; }
  std::string coarse_class_of(std::string_view neighbour) const;
  // lines(): a neighbour seen fewer than `min_confirming` times is kept when
  // it changes the choice from what its class gives (for measuring; else:
  // when on its own it calls for another form than the commonest).
  void set_prune_by_classes(bool on) { prune_by_classes_ = on; }
  // The stops . ; : ! ? as one class, -. (the shipped rule; off for
  // measuring).
  void set_stops(bool on) { stops_ = on; }
  // The margin when only classes speak, no neighbour of its own (shipped:
  // 2; for measuring; negative: the margin).
  void set_class_margin(double m) { class_margin_ = m; }
  // Learning also counts each neighbour together with the one beyond it; a
  // pair is stored when seen `confirming` times or more (and at least
  // `min` times) or when it changes the choice, and refines its nearer
  // neighbour's share (drawn towards it by `inner`).
  // (the shipped rule: on, 20, only when it changes the choice, 1).
  void set_pairs(bool on, double inner = 20, std::int64_t confirming = 1000000000, std::int64_t min = 1) {
    pairs_ = on;
    pair_inner_ = inner;
    pair_confirming_ = confirming;
    min_pair_ = min;
  }
  // The smoothing of a neighbour without a class (a punctuation mark other
  // than a stop, an edge; negative: as the others) and the margin when a
  // pair speaks (negative: as any neighbour's own record), for measuring.
  void set_direct_smoothing(double k) { direct_ = k; }
  void set_pair_margin(double m) { pair_margin_ = m; }
  // lines(): a neighbour seen fewer than `min_confirming` times is kept when
  // on its own it calls for another form by at least this much (natural log
  // of the score; for measuring).
  void set_keep_margin(double m) { keep_margin_ = m; }
  // How much each side's evidence weighs (for measuring; shipped: 1, 1).
  void set_weights(double left, double right) {
    weight_[0] = left;
    weight_[1] = right;
  }
  // Where neither neighbour of a word has a record, the accent of its last
  // letter (none, acute, grave, circumflex) may still follow the next
  // neighbour as it does for the words written with several such accents
  // (бы / бы̀, ми / мѝ): their records summed by next neighbour, drawn towards
  // the accents' shares of all by `k`, must call for another than the
  // commonest form's by `margin` (for measuring: on four books held out whole it
  // made as many wrong as right, so it is off).
  // With `prev`, the previous neighbour's records speak too.
  void set_final_accents(bool on, double k = 20, double margin = 0.7, bool prev = false) {
    final_prev_ = prev;
    final_on_ = on;
    final_k_ = k;
    final_margin_ = margin;
  }
  // Sums the records the choice above reads; learn() and the reader call it.
  void tally_final_accents();

 private:
  WordForms& entry(std::string_view word);
  std::size_t form_index(WordForms& w, std::string_view form);
  StringMap<std::size_t> index_;
  std::vector<std::string> order_;
  std::vector<WordForms> words_;
  double smooth_ = 3;
  double margin_ = 0.7;
  int classes_ = 3;
  bool hier_ = true;
  double inner_ = 10;
  std::int64_t min_class_ = 3;
  bool prune_by_classes_ = false;
  bool stops_ = true;
  double class_margin_ = 2;
  bool pairs_ = true;
  double pair_inner_ = 20;
  std::int64_t pair_confirming_ = 1000000000;
  std::int64_t min_pair_ = 1;
  double weight_[2] = {1, 1};
  double direct_ = 5;
  double pair_margin_ = -1;
  double keep_margin_ = 0;
  int coarse_ = 0;
  bool final_on_ = false, final_prev_ = false;
  double final_k_ = 20, final_margin_ = 0.7;
  // next neighbour -> occurrences per accent of the last letter, of the words
  // written with several; and of all their occurrences.
  StringMap<std::array<std::int64_t, 4>> final_by_next_;
  std::array<std::int64_t, 4> final_all_{};
  Smoothing smoothing() const;
};

// Reads the context base at `path`; a missing file is an empty base. A bad
// line throws rubrikon::Error with the path and the line number.
ContextModel read_context_base(const std::string& path);

// A base line as an error quotes it: in UTF-8, at most its first 80 bytes
// (with how long it is when it is longer), control characters as \xNN.
std::string quoted_excerpt(std::string_view line_cp1251);
// The context base of `db`, kept by it while the file keeps its size and
// time: the stage reads a large base once per change, not once per run.
std::shared_ptr<const ContextModel> context_base(const Database& db);
// The same for the words of `text` (all of them when null): while the
// compiled image of the database knows where each word's records stand in
// the base, only the records of the text's words are read, and the model
// holds those alone; its choices for them are those of the whole base.
// While the database keeps the whole base (read by context_base(db), which
// a batch of documents does once on a thread of its own), that is given;
// while another thread reads it, a text's words are read as above.
std::shared_ptr<const ContextModel> context_base(const Database& db, const WorkingText* text);

// Whether a word is a key of the context base of `db`: what find() of the
// whole base tells, learnt without reading the base while the compiled image
// knows where each word's records stand.
class ContextWords {
 public:
  virtual ~ContextWords() = default;
  virtual bool has(std::string_view word) const = 0;
};
std::shared_ptr<const ContextWords> context_words(const Database& db);

}  // namespace rubrikon::context
