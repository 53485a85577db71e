#pragma once
// The context stage: after the automatic iat stage, every word that the
// context base "ctxbasen.txt" knows in several forms is given the form its
// neighbours call for (see context_base.h for the rule).
//
// The form is chosen among those with as many characters as the word, so
// positions stay where the earlier stages listed them: the letters and faces of the
// word change, the case of each letter and every other attribute of its
// format stay. A word the stage decides is settled: its lines leave
// "prom.txt" and "prom2.txt", so the manual stages do not ask for it.
//
// Nothing happens when Settings::context_stage is off or the base has no
// records. A bad line of the base fails the stage (rubrikon::Error with the
// path and line) before the text is touched. Progress: at every word; the
// stop request is honoured between words.

#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"

namespace rubrikon {

struct ContextStats {
  int decided = 0;  // words the base decided
  int changed = 0;  // of them, words whose form changed
};

void context_forms(WorkingText& text, const PassContext& ctx, ContextStats* stats = nullptr);

}  // namespace rubrikon
