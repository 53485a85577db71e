#pragma once
// Accent-base and iat-base lines for the stage words of learnt words.
//
// Accent: one line per stage word, "WORD POSITION TYPE" with the type as the
// manual stage writes it ("Acute", "Grave", "Circumflex"), or "WORD 1 none"
// for a word that carries no accent, so that the accent stage neither marks
// nor lists it.
//
// Iat: the whole chain the automatic iat stage follows, one line per word
// form: the form with no iat yet and the position of the first, the form
// with that one written and the position of the next, and so on, ending with
// the form that has them all and 0. A word without iat that holds е gets the
// chain of one line "WORD 0", so that it is not listed either.
//
// A line the base already holds for a key is the one a look-up stops at:
// when it gives what the word needs, nothing is written (the base settles
// it); when it gives something else, nothing written after it could change
// that. Two learnt words that need different lines for one key cannot both
// have it: the word proposed first keeps it.

#include <string>
#include <unordered_map>
#include <vector>

#include "learning/existing_bases.h"
#include "learning/word_target.h"

namespace rubrikon::learning_detail {

class StageLines {
 public:
  explicit StageLines(const ExistingBases& existing) : existing_(existing) {}

  // Proposes the lines that `words` need, all or nothing. Returns the number
  // of new lines, or -1 when a line of the base, or one proposed before for
  // another word, would make a stage do otherwise (then nothing is added).
  int add(const std::vector<StageWord>& words);

  const std::vector<std::string>& accent_lines() const { return accent_lines_; }
  const std::vector<std::string>& iat_lines() const { return iat_lines_; }

 private:
  const ExistingBases& existing_;
  std::unordered_map<std::string, std::string> accent_claims_, iat_claims_;  // upper key -> rest
  std::vector<std::string> accent_lines_, iat_lines_;
};

}  // namespace rubrikon::learning_detail
