#pragma once
// The guess base "guessbasen.txt": what the corpus says of a word it never
// has, by analogy with the words it does have.
//
// Two kinds of record, one a line, fields separated by single spaces, code
// page 1251, case ignored:
//
//   a ENDING PLACE TYPE COUNT OF      the accent of the words with ENDING
//   l WINDOW OFFSET LETTER COUNT OF   the letter written for a modern letter
//
// ENDING is `-` and the last letters of a word in modern letters (`-ами`;
// `-` alone for every word), or `^` and a whole word (`^слово`). PLACE is the
// accented letter counted from the end of the word (1: the last), 0 for a
// word without accent; TYPE is `Acute`, `Grave`, `Circumflex` or `none`.
// WINDOW is a run of modern letters around one letter, with `^` for the
// start of the word and `$` for its end (`^все`); OFFSET is that letter's place
// in it (from 1), LETTER the letter the books write for it, in the codes of
// the Irmologion fonts (`э` iat, `w` omega, `f` fita, `v` igicsa, `s` zelo,
// `u` оу, `i` decimal i, ...). COUNT of the OF distinct words of the corpus
// with that ending or window write it so.
//
// A word's accent comes from the longest of its endings that has a record
// whose accent can stand in the word (on a vowel, within it): the whole
// word, then the endings from the longest to `-`. Each letter that has
// written forms (е о и ф з у я в) comes from the widest window around it
// that has a record; the windows grow one letter at a time, first to the
// left, then to the right, up to kWindowLetters characters (edges included),
// each holding the one before it. Learning keeps only the records that
// change what a shorter ending or a narrower window already gives, so most
// endings and windows of the corpus have no line of their own.
//
// A word whose first letters it shares with words of the accent base (all
// but its last one, two or three, and at least kStemLetters) takes instead
// the accent those words give their shared letters, counted from the start:
// a new form of a known stem keeps the stem's accent (восхи́тисте beside
// восхи́ти, the ending having said восхити́сте). See StemIndex.
//
// Where a key has several records (bases linked together), the answer with
// the largest COUNT wins, the first line on a tie. A line that does not
// follow the format, or whose LETTER is not a written form of the window's
// letter, fails the read with the file and the line number.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rubrikon {
class Database;
}

namespace rubrikon::guess {

inline constexpr std::string_view kGuessBase = "guessbasen.txt";
// The widest letter window, its edge marks included.
inline constexpr int kWindowLetters = 7;
// The longest ending learnt (whole words of at most this many letters too).
inline constexpr int kEndingLetters = 14;

// One word of the corpus as the guess learns it: its modern letters and what
// the books write for them, letter for letter.
struct Sample {
  std::string modern;   // lower case
  std::string written;  // lower case, as many letters as `modern`
  int accent = -1;      // 0-based letter; -1: no accent
  std::string type;     // "Acute", "Grave", "Circumflex"; empty without accent
};

// The sample of a form the books write (letters in lower case, one face per
// letter; a final ъ after a consonant is left out, as typing leaves it
// out), or nothing when its letters do not stand one for one for modern
// letters (ѿ, ѯ, ѱ, a hard sign inside) or it carries two accents.
std::optional<Sample> sample_of(std::string_view bytes, const std::vector<std::string>& faces);

// The modern letter that a written letter stands for, in lower case (iat,
// є: е; omega, omikron: о; igicsa: в after а, е or iat, else и; ...); a
// modern letter stands for itself. `before` is the letter before it.
std::uint8_t modern_letter(std::uint8_t written, std::uint8_t before);

// How many words agree with the part of a guess least sure of itself.
struct Support {
  std::int64_t agree = 0;
  std::int64_t of = 0;
};

// What the words of a stem say of the accent of another word of that stem.
struct StemAccent {
  int accent = -1;  // 0-based letter of the word, inside the stem
  std::string type;
  Support support;  // the words of the stem accented there, of those accented within it
  // The stem's letters as its words commonly write them (lower case, the
  // fonts' codes; 0 where no word of the stem is written letter for letter).
  std::string letters;
};

inline constexpr std::string_view kStemTypes[] = {"Acute", "Circumflex", "Grave"};
inline constexpr int kStemLetters = 3;
inline constexpr int kStemEndLetters = 3;

// The words of an accent base by their modern letters, for the accent of a
// word no base knows that shares its start with some of them. The stem is
// the longest start the word shares with a word of the base (the word less
// at most kStemEndLetters, and at least kStemLetters letters); its words
// vote with the letter they accent when it lies within the stem (a word
// accented beyond it says nothing of the stem), and the commonest letter
// wins, the commonest type on it, the fewer letters from the start on a
// tie. Nothing when there is no such stem or none of its words votes.
class StemIndex {
 public:
  // `word` as the accent base writes it (the fonts' codes: ѿ as t stands
  // for от, ѯ x for кс, ѱ p for пс), `position` its 1-based accented letter.
  void add(std::string_view word, int position, std::string_view type);
  // After the last add.
  void finish();
  std::optional<StemAccent> find(std::string_view modern) const;
  bool empty() const { return words_.empty(); }
  // The index as bytes, and back (nothing when they are not a whole index),
  // for the compiled image of the bases.
  std::string save() const;
  static std::optional<StemIndex> load(std::string_view bytes);

 private:
  // Flat, so that the index is built, sorted and read back quickly: each
  // word's modern letters in `chars_`, then, when it has them letter for
  // letter, its written ones.
  struct Entry {
    std::uint64_t head = 0;  // the first eight modern letters, big-endian, for sorting
    std::uint32_t at = 0;
    std::uint8_t size = 0;     // letters
    std::uint8_t accent = 0;   // 0-based, in modern letters
    std::uint8_t type = 0;     // an index of kStemTypes
    std::uint8_t written = 0;  // 1: the written letters follow; 0 for ѿ, ѯ, ѱ
    std::uint8_t unused[4] = {};
  };
  static_assert(sizeof(Entry) == 24);
  std::string_view modern_of(const Entry& e) const { return std::string_view(chars_).substr(e.at, e.size); }
  std::string_view written_of(const Entry& e) const {
    return e.written ? std::string_view(chars_).substr(e.at + e.size, e.size) : std::string_view();
  }
  std::string chars_;
  std::vector<Entry> words_;  // by modern letters
};

// The stem index of the accent base at `path` (its lines with an accent,
// titled words left out); a missing file gives an empty one.
StemIndex read_stem_index(const std::string& path);

struct Guess {
  std::string letters;           // lower case, one for each letter of the word
  int accent = -1;               // 0-based; -1: none
  std::string type;              // empty without accent
  Support accent_support;        // the ending that gave the accent
  Support letter_support;        // the least sure of the windows that gave a written letter
  bool first_from_stem = false;  // the first letter (ѻ or ѡ) is the one its stem's words write
};

class GuessModel {
 public:
  // Learning: counts one word of the corpus.
  void learn(const Sample& s);
  // Reading: one record.
  void add_accent(std::string ending, int place, std::string type, std::int64_t count, std::int64_t of);
  void add_letter(std::string window, int offset, std::uint8_t letter, std::int64_t count, std::int64_t of);

  // The guess for a word of modern letters (any case); nothing when the
  // base is empty. `vowel(letter)` says whether a written letter may carry
  // the accent.
  // With `stems`, a word that shares a stem with the words there takes their
  // accent (StemIndex), its type too where the ending gave another letter,
  // and two of their letters: the first, where the stem's words write ѻ or
  // ѡ for it, and о where the windows said ѡ and the stem's words write о
  // (the windows' ѡ in a new word is often an ending's, -ѡмъ, -агѡ, met
  // beside the letters of another stem; the stem's ѡ where the windows say
  // о was wrong more often than right on held-out books, and is not taken).
  // An accent guessed before the last letter is an acute.
  std::optional<Guess> guess(std::string_view modern, const StemIndex* stems = nullptr) const;

  // The records to store (see above), accents first, each kind in the order
  // of its keys; without those already in `already`, as learning appends.
  std::vector<std::string> lines(const GuessModel* already = nullptr) const;

  bool empty() const { return accents_.empty() && letters_.empty(); }

 private:
  struct Answer {
    std::string value;  // accents: PLACE SP TYPE; letters: the letter
    std::int64_t count = 0;
  };
  struct Node {
    std::vector<Answer> answers;
    std::int64_t of = 0;
    const Answer* best() const;
  };
  void count(std::unordered_map<std::string, Node>& map, const std::string& key, const std::string& value);
  std::unordered_map<std::string, Node> accents_;  // by ending
  std::unordered_map<std::string, Node> letters_;  // by window, offset byte appended
};

// Reads the guess base at `path`; a missing file is an empty base.
GuessModel read_guess_base(const std::string& path);
// The guess base of `db`, kept by the database while the file keeps its size
// and time.
std::shared_ptr<const GuessModel> guess_base(const Database& db);
// The stem index of the accent base of `db`, kept likewise.
std::shared_ptr<const StemIndex> stem_index(const Database& db);

}  // namespace rubrikon::guess
