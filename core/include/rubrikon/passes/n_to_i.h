#pragma once
// The N--->i pass: и (0xE8) directly before a vowel becomes the Latin i
// (0x69), И (0xC8) the Latin I (0x49); the fonts draw both as the decimal i.
//
// The Latin i and I themselves do not count as vowels here, so the и of the
// numeral 18 (иi) stays. Each и is judged by the character after it as read,
// so и и я becomes i i я. A replaced letter keeps its face; the length of the
// text never changes.
//
// Progress: reported at every position from 1 to the text length. The stop
// request is honoured after every position.

#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"

namespace rubrikon {

void n_to_i(WorkingText& text, const PassContext& ctx);

}  // namespace rubrikon
