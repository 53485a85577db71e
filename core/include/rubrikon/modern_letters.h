#pragma once
// The modern-letter form of a Church Slavonic word: the word as it is typed
// in modern Russian letters, which is what the conversion starts from.
//
// In page bytes, letter by letter (capitals alike):
//   э (iat), e (є)        -> е
//   f (fita)              -> ф
//   v (igicsa)            -> в after а or е (є, iat), и elsewhere
//   w (omega), o (omikron)-> о
//   t (ot)                -> от
//   u (the digraph оу)    -> у
//   z (ꙗ)                 -> я
//   s (zelo)              -> з
//   i (decimal i)         -> и
//   x (xi)                -> кс
//   p (psi)               -> пс
// and a word-final ъ after a consonant is dropped. Everything else (the
// letters the page has, ъ elsewhere, digits) stays as it is. Marks live in
// faces, so the form has none.

#include <string>
#include <string_view>

namespace rubrikon {

std::string modern_letters(std::string_view word);

}  // namespace rubrikon
