#pragma once
// Characters of a source text on their way into the working text.
//
// Russian is often typed or published with marks a single-byte page cannot
// hold and with invisible characters that word processors and web pages
// leave inside words. The readers pass every character of the text through
// append_typed, so that none of them splits a word:
//   - U+0301 or U+0300 after a Cyrillic vowel is the place of the accent: it
//     becomes the stress flag of that vowel (WorkingText::stress_mark_at) and
//     takes no position; so do the precomposed ѐ ѝ (е и with the flag);
//   - ё Ё become е Е with the flag;
//   - U+0301 or U+0300 after any other Cyrillic letter, the soft hyphen
//     U+00AD, U+200B-U+200D and U+FEFF are dropped;
//   - everything else (the no-break space too) is appended as it is.
// Each of them is counted in the text's read_counts().

#include <string>
#include <string_view>

#include "rubrikon/working_text.h"

namespace rubrikon {

void append_typed(WorkingText& text, char32_t ch, FormatId format);

// A rich-text document as typed Russian: the characters in a named face
// outside the Irmologion family (a word processor's fonts) go through
// append_typed. The Irmologion faces hold converted text, glyph by byte, and
// a character with no face is taken as it stands, so a document this program
// saved reads back as it was written.
void read_as_typed(WorkingText& text);

// The mark the writers put after a flagged letter: U+0301.
inline constexpr char32_t kStressMark = 0x0301;
// Whether rich text in `face` is read as typed Russian (a named face outside
// the Irmologion family), and whether a face belongs to that family.
bool typed_face(std::string_view face);
bool is_irmologion(std::string_view face);

// What reading made of stress marks and what it dropped, each kind that
// occurred with its count ("3 stress marks, 1 ё; dropped: 2 soft hyphens");
// empty when nothing of the kind was met.
std::string describe(const WorkingText::ReadCounts& counts);

// The first letter from `start` to `end` (positions from 1, end exclusive)
// that carries a typed stress mark, or 0. A word that has one got its accent
// from the user's mark: the stages after the automatic accents leave it as it
// is, unless `settings` turned the marks off.
struct Settings;
int first_stress_mark(const WorkingText& text, int start, int end);
bool accent_fixed_by_mark(const WorkingText& text, int start, int end, const Settings* settings);

}  // namespace rubrikon
