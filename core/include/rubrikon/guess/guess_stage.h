#pragma once
// The guess: the words that no base knows get, by analogy with the corpus
// (the guess base "guessbasen.txt", guess_base.h), their accent and the
// letters the books would write for them (iat, omega, fita, igicsa, zelo,
// оу, the decimal i). It runs as the last step of the context stage, after
// every base has had its say.
//
// A word is guessed when the accent base has no line for it, the context
// base does not hold it and no letter of it is titled. A word typed with a
// stress mark takes only its letters from the guess. A word that carries an
// accent no mark gave (an earlier run, a text already in Church Slavonic)
// keeps its letters, but for the omegas, zelos and igicsas that the letter
// bases wrote and the guess takes back, so that converting again gives what
// the first conversion gave. The first letter keeps what the
// passes wrote for it by rule (ѻ, ѡ, ꙗ, є, ᲂу at the start of a word, a
// breathing); the hard sign stays. A guessed letter keeps its case and
// face; an accent on the word's last letter is acute or grave as a typed
// stress mark there would be (typed_accent_type).
//
// Guessed words (and those an earlier run guessed) stay in "prom.txt", as
// they now stand: the manual accent stage still asks them, the guess standing
// in the text as the answer offered. They leave "prom2.txt": the guess wrote
// their letters.
//
// Nothing happens when Settings::guess_unknown is off or the base is
// missing or empty. A bad line of the base fails the step (rubrikon::Error
// with the path and line) before the text is touched.

#include <cstdint>
#include <vector>

#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"

namespace rubrikon {

// One guessed word and how many words of the corpus back it.
struct GuessedWord {
  int start = 0, length = 0;  // in the text, from 1 (the positions prom.txt uses)
  bool accented = false;      // the guess placed its accent
  // Of the corpus words with the ending that gave the accent, how many are
  // accented so (`accent_agree`) of how many (`accent_of`); of the words with
  // the least sure letter window the guess used, how many write the letter
  // so, of how many (0 of 0: no letter of the word has other written forms
  // known).
  std::int64_t accent_agree = 0, accent_of = 0;
  std::int64_t letter_agree = 0, letter_of = 0;
};

struct GuessStats {
  int guessed = 0;                 // words guessed
  int letters = 0;                 // letters the guess wrote otherwise than they stood
  std::vector<GuessedWord> words;  // in text order
};

void guess_unknown(WorkingText& text, const PassContext& ctx, GuessStats* stats = nullptr);

}  // namespace rubrikon
