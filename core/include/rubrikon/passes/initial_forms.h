#pragma once
// The special-symbols pass: the word-initial forms of о О е у У я Я.
//
//   о О  ->  o O (omikron) when ctx.settings->omikron_placing is set, else
//            w W (omega); the setting is read afresh at every word-initial
//            о or О, so a change made while the pass runs takes effect at the
//            next one. A null settings pointer means the default, omikron.
//   е    ->  e (the capital Е stays)
//   у У  ->  u U, in the face "Irmologion Breathing"
//   я Я  ->  z Z, in the face "Irmologion Breathing"
// The first three keep their face. Word-initial means after a delimiter, as in
// the breathing pass (the text starts as if after a blank, CR LF acts as one
// blank), but this scan reaches the last character of the text.
//
// Progress: reported at every position examined. The stop request is honoured
// after every position.

#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"

namespace rubrikon {

void special_symbols(WorkingText& text, const PassContext& ctx);

}  // namespace rubrikon
