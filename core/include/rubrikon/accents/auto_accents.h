#pragma once
// Automatic accent placement: every word found in the accent base
// "udbasen.txt" gets its accent face on the stressed letter; the words the
// base does not settle are listed in "prom.txt" for the manual stage.
//
// A word is a maximal run of letters (vowels and consonants; the hard sign
// is not a letter). For a word whose base line gives position p and type T:
//   - T exactly "none", or empty: nothing changes, nothing is listed (an
//     empty type would name a face, "Irmologion ", that no font has);
//   - p = 1: the first letter gets "Irmologion Brth" + T (breathing and
//     accent together), any other p: letter p gets "Irmologion " + T;
//   - the word is not in the base, or p is 0, or p lies outside the word (a
//     hand-edited line; no letter of another word is ever accented): the
//     word is listed as `word` SP `start`, provided it has two letters or
//     more and does not end the text.
//
// A word with a typed stress mark (typed_text.h) takes, unless the settings
// turn the marks off, the first base line whose accent stands on a marked
// letter (an acute or grave on the word's last letter taking the type of
// typed_accent_type, which depends on what follows); without such a line the
// first marked letter gets the accent of typed_accent_type. Either way it is
// never listed.
//
// "prom.txt" is emptied before the first look-up, so a missing base leaves
// it empty. Progress: reported at every word, with the position after it.
// The stop request is honoured after every word.

#include <string_view>

#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"

namespace rubrikon {

struct AccentStats {
  int accented = 0;           // words that received an accent face
  int listed = 0;             // lines written to "prom.txt"
  int by_mark = 0;            // of the accented: placed by a typed stress mark alone
  int base_form_by_mark = 0;  // of the accented: a later base line chosen by the mark
};

// The accent a typed stress mark gives its letter, as Church Slavonic writes
// it: grave on a letter that ends the word, unless the next word leans on it
// (же, бо, мя, тя, ти, ми, ны, ли, бы, given upper-cased in page bytes);
// acute on every other letter.
std::string_view typed_accent_type(bool ends_word, std::string_view next_word_upper);

void auto_accents(WorkingText& text, const PassContext& ctx, AccentStats* stats = nullptr);

}  // namespace rubrikon
