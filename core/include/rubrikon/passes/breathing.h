#pragma once
// The breathing pass: a vowel that begins a word gets the face
// "Irmologion Breathing". No character of the text changes, only faces.
//
// Before the scan the whole text is set in "Irmologion" unless its first
// character's face already names Irmologion (in any case).
//
// A vowel begins a word when the character before it is a delimiter; the text
// starts as if after a blank, and a line end CR LF acts as one blank. A vowel
// whose face contains "Title" (any case) keeps its face. The scan stops before
// the last position of a text of two or more characters, so a vowel there is
// never marked; a one-character text has its character examined.
//
// Progress: reported at each word-initial vowel, with its position. The stop
// request is honoured after every position.

#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"

namespace rubrikon {

void breathing(WorkingText& text, const PassContext& ctx);

}  // namespace rubrikon
