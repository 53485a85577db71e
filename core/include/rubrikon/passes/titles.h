#pragma once
// The titles pass: word by word, the parallel letters (fita, igicsa, omega,
// zelo from the four letter bases), the letter numerals, and the titla
// abbreviations of the title list.
//
// A word here is a run of letters, digits and the small hard sign ъ, so a
// word keeps the ъ that the hard-sign pass gave it; the capital Ъ, the
// hyphen, line ends and all other characters separate words.
//
// For each word, in this order:
//   1-4. fita, igicsa, omega, zelo: when the word holds one of the step's
//        trigger letters, its letter base is asked up to six times for the
//        next fragment occurrence; each answer replaces one character of the
//        text by the Latin letter the fonts draw (ф->f, в/и->v, о/o->w, з->s;
//        any other character named by a base line: the capital F, V, W, S).
//        Every step starts from the word as collected, read as it was typed:
//        a letter the passes write for one modern letter as that letter
//        (iat and є as е, omega and omikron as о, ᲂу as у, ꙗ as я, the
//        parallel letters as theirs), ѱ ѯ ѿ as their two letters, so that a
//        converted word converted again meets the fragments of its typed form
//        (ѱало́мъ is asked as псаломъ). A letter already drawn as the step
//        draws it stays, and the two letters of ѱ ѯ ѿ are never replaced.
//   5.   the numeral step (numerals.h).
//   6.   the title step: every entry of the list, in list order, is matched
//        against the word as changed by the entries before it; a match is
//        replaced by the entry's replacement in lower case, in the face
//        "Irmologion", with the face of the entry on its face_pos-th
//        character, and the word's first letter gets back its case and, when
//        the match starts the word with a vowel, its breathing.
//
// The title step matches the word as collected (ѱ and ѯ read as their two
// letters, a match taking both or neither; ѿ as it stands, which the line
// that wrote it left for the lines after it), with one exception: a word
// that held digits is matched as the text holds it after the numeral step
// (its numerals written, its parallel letters in place), because a numeral
// may be longer or shorter than its digits and only the text itself then
// gives positions that agree with the text.
//
// Entries are matched through an automaton built once per pass, so a word
// costs one walk instead of one search per entry; the result is the same as
// trying the entries one by one.
//
// Progress: reported at the start of every word search, with the search
// position. The stop request is honoured after every word. A letter base that
// is missing or has a malformed first-matching line throws (bases/lookups.h);
// what the pass changed before stays changed.

#include <memory>
#include <string>

#include "rubrikon/bases/title_list.h"
#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"

namespace rubrikon {

struct TitleStats {
  int parallel_letters = 0;  // characters replaced by the four letter steps
  int titles = 0;            // title-list matches replaced
  int by_neighbours = 0;     // words given the other form than the lines give, by their neighbours
};

// A word's letters as the title lines are keyed on them, in their case: each
// Church Slavonic letter that stands for one modern letter reads as it (iat
// and є as е, omega as о, igicsa as в after а or е, and so on). The title
// pass and the context stage's reading of spelt-out neighbours share it.
void as_title_keys(std::string& word);

void titles(WorkingText& text, const PassContext& ctx, const bases::TitleList& title_list, TitleStats* stats = nullptr);

// The title step's copy of a word (as collected, without digits) after every
// entry of the list that matches it: what a whole-word entry appended after
// the list is compared with. Learning asks it for many words, so the list is
// indexed once.
class TitleCopy {
 public:
  explicit TitleCopy(const bases::TitleList& list);
  ~TitleCopy();
  TitleCopy(const TitleCopy&) = delete;
  TitleCopy& operator=(const TitleCopy&) = delete;
  std::string operator()(std::string word);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rubrikon
