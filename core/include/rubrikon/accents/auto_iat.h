#pragma once
// Automatic iat placement: every word found in the iat base "iatbasen.txt"
// has the letters the base names turned into iat (е -> э, anything else ->
// Э); the words with е or Е that the base lacks are listed in "prom2.txt".
//
// A word (a run of letters, as for the accents) is looked up again after
// each replacement in its new form, so a chain of base lines places every
// iat of the word; the chain ends at a line with position 0 (nothing listed)
// or at a form the base lacks (listed, in its current form, when it has two
// letters or more, holds е or Е and does not end the text).
//
// A chain always ends: a line that names a letter which is already an iat
// letter, or a position outside the word, is taken as the end of the chain,
// like position 0; each further look-up follows a replacement that turned one
// more letter into iat.
//
// A replacement keeps the letter's face, so an accent stays on it. The text
// keeps its length. "prom2.txt" is emptied before the first look-up.
// Progress: reported at every word, with the position after it; the stop
// request is honoured after every word.

#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"

namespace rubrikon {

struct IatStats {
  int letters = 0;  // letters turned into iat
  int listed = 0;   // lines written to "prom2.txt"
};

void auto_iat(WorkingText& text, const PassContext& ctx, IatStats* stats = nullptr);

}  // namespace rubrikon
