#pragma once
// The base grabber's scan: turns a hand-accented text into accent-base and
// iat-base lines.
//
// A word here is a maximal run of characters that are digits, the hard sign
// ъ (0xFA), vowels or consonants. A vowel whose face, upper-cased, is
// "IRMOLOGION ACUTE", "IRMOLOGION GRAVE" or "IRMOLOGION CIRCUMFLEX" carries
// the word's accent; an iat letter э or Э carries its iat. When a word holds
// several of either, the last one counts.
//
//   accent line:  WORD SP POSITION SP TYPE   (TYPE "acute", "grave",
//                                             "circumflex" or "none")
//   iat line:     WORD SP POSITION
//
// WORD is the word as the text has it, in its own case, with every iat
// letter written as е (0xE5, for Э too) and every ъ left out. POSITION counts
// from 1 at the word's first character over the text's characters, so a ъ
// left out of WORD still takes its place in the count.
//
// The faces that join the breathing mark to an accent (Irmologion BrthAcute,
// BrthGrave, BrthCircumflex) give no accent line: only the three faces above
// are read as accents. They still mark the word as accented, so with
// NoneAccents::Record such a word gets no "none" line either; a "none" line
// would tell the accent stage that the word takes no accent at all, and it
// would never accent nor list it again (а҆́ще, є҆́сть are among the commonest
// words).

#include <functional>
#include <string>
#include <vector>

#include "rubrikon/working_text.h"

namespace rubrikon::grabber {

// The check box "'none' type of accents grabbing": whether a word of more
// than three letters (ъ not counted) without any accent face is recorded as
// "WORD 1 none".
enum class NoneAccents { Skip, Record };

struct GrabControl {
  // After each word: the position just past it and the text's length (the
  // window's counter "p/n" and its progress bar). May be empty.
  std::function<void(int position, int length)> progress;
  // Polled after each word; the scan returns what it has found so far.
  std::function<bool()> stop_requested;
};

// Page-byte lines, in text order, ready for the two record lists. The
// `*_starts` vectors run parallel to them: the text position of the first
// character of the word each line came from.
struct Grabbed {
  std::vector<std::string> accent;
  std::vector<std::string> iat;
  std::vector<int> accent_starts;
  std::vector<int> iat_starts;
};

Grabbed grabbing(const WorkingText& text, NoneAccents none, const GrabControl& control = {});

}  // namespace rubrikon::grabber
