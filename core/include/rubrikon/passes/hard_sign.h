#pragma once
// The final hard-sign pass: ъ (0xFA, always lower case) is inserted after
// every consonant that is directly followed by a delimiter.
//
// Not after ь/Ь, nor after the Latin t/T (drawn as the ot ligature), nor after
// a character whose face contains "Title" or "Erok" (any case). The end of
// the text is not a delimiter, so the last word of a text keeps its ending.
// The inserted ъ takes the face of its consonant.
//
// Progress: reported at every position from 1 to the text length + 1 (the
// length grows with every insertion). The stop request is honoured after
// every position.

#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"

namespace rubrikon {

void hard_sign(WorkingText& text, const PassContext& ctx);

}  // namespace rubrikon
