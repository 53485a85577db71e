#pragma once
// Lines for the four letter bases that make the letter steps of the titles
// pass give every learnt word its fita, igicsa, omega and zelo.
//
// A step looks the collected word up at most six times; the first line (in
// file order) whose fragment occurs in the word decides each time, the
// letter it names is replaced, and that letter is masked in the step's copy
// of the word by the step's Latin letter, so that the next look-up sees the
// word with the letters placed so far masked. The lines written follow that
// walk, for one word at a time:
//
//   - a word state (the collected word with the letters placed so far
//     masked) that still needs a letter gets the line "STATE POSITION".
//     Its fragment is the whole state, so no other learnt line of that length
//     matches it, and as the learnt lines go longest first no shorter line
//     comes before it;
//   - the state the walk must stop at gets the exception line "STATE 0" when
//     a shorter learnt fragment occurs in it and would place a letter the
//     word does not have. An exception line never changes what another
//     learnt word gets: any state it occurs in is longer and either has a
//     line of its own, which comes first, or is itself a stopping state.
//
// Lines the base already holds come before every learnt line. Where one of
// them matches a state of the walk it decides; a word whose letters those
// lines get wrong cannot be given them by appended lines.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "learning/existing_bases.h"

namespace rubrikon::learning_detail {

struct LetterWord {
  std::string collected;  // lower case, as the titles pass collects it
  std::string target;     // as long: f, v, w, s where the steps must write them
};

struct LetterLines {
  std::array<std::vector<std::string>, kLetterBases> lines;  // to append, in order
  std::vector<bool> reachable;                               // per word: the existing lines leave its letters to us
  std::vector<int> lines_of;                                 // per word: lines written for it, exceptions included
};

class LetterModel {
 public:
  explicit LetterModel(const ExistingBases& existing);
  ~LetterModel();
  LetterModel(const LetterModel&) = delete;
  LetterModel& operator=(const LetterModel&) = delete;

  LetterLines lines_for(const std::vector<LetterWord>& words) const;

 private:
  struct Existing;
  std::array<std::unique_ptr<Existing>, kLetterBases> existing_;
};

}  // namespace rubrikon::learning_detail
