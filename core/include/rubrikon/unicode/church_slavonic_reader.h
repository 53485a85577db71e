#pragma once
// Unicode Church Slavonic text read into the working text.
//
// The inverse of the export (church_slavonic.h): each Church Slavonic letter
// becomes its page byte (the Latin codes, э for the iat, у for the monograph
// uk, я for the little yus) and the marks on it become the Irmologion face the
// byte is drawn in: breathing, accent, both, erok or titla. The text may be in
// NFC or NFD; the way the texts of the Church Slavonic corpus are written
// (Unicode Technical Note 41) is what is read.
//
// A superscript letter (гдⷭ҇ь) is kept beside its letter, which takes the
// titla face (WorkingText::superscript_at); the export writes it back.
//
// The 8-bit encoding cannot say everything the Unicode text can. What it
// cannot say is dropped and counted, never silently:
//   - a second accent on one letter, a second superscript letter, or a
//     breathing or accent on a titled letter: one face draws only one of them;
//   - a mark no face carries (the double grave of ѷ, the dasia, ...).
// Characters that have no byte (ѫ, ꙑ, the Slavonic asterisk) are kept as
// they are, in the Irmologion face of their marks, and counted apart. Letters
// of other scripts (Latin, Greek) keep their own letters in the caller's
// format, outside the Irmologion family, so the export gives them back.

#include <string>
#include <string_view>

#include "rubrikon/char_format.h"
#include "rubrikon/working_text.h"

namespace rubrikon::unicode {

struct ReadCounts {
  int superscript_letters = 0;  // superscript letters kept over their titled letter (not dropped)
  int second_marks = 0;         // a second accent (or breathing) on a letter that has its face
  int faceless_marks = 0;       // marks no face carries
  int uncoded = 0;              // characters without a byte, kept as they are (not dropped)

  int dropped() const { return second_marks + faceless_marks; }
  ReadCounts& operator+=(const ReadCounts& o);
  friend bool operator==(const ReadCounts&, const ReadCounts&) = default;
};

// One line for a user: what was dropped, or that nothing was, e.g.
// "dropped 1 second mark on a letter; 88 superscript letters kept over their
// titla; 3 characters without a code kept as they are".
std::string describe(const ReadCounts& counts);

// Whether the text is Unicode Church Slavonic rather than modern Russian (or
// any other text): it has signs Russian never has — the letters ѣ ѡ ѧ ꙋ ѳ ѵ
// і ї and the other old letters, breathings, titla and superscript letters,
// grave and circumflex accents on Cyrillic letters — at least one for every
// fifty Cyrillic letters. Stress marks (U+0301) and ё are no such sign.
bool looks_like_church_slavonic(std::u32string_view text);

// Appends `chars` (NFC or NFD) to `text`: every line end (CR LF, lone CR or
// LF) as CR LF; letters, digits, punctuation and blanks in the Irmologion
// faces made from `base` (its size, style and colour), letters of other
// scripts in `base` itself. Returns what could not be said.
ReadCounts append_church_slavonic(WorkingText& text, std::u32string_view chars, FormatId base);

struct ChurchSlavonicText {
  WorkingText text;
  ReadCounts counts;
};

// A whole text read from UTF-8 (a leading BOM is skipped); a byte sequence
// that is not UTF-8 is read as U+FFFD, and counted as a character without a
// code.
ChurchSlavonicText read_church_slavonic(std::string_view utf8);

}  // namespace rubrikon::unicode
