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
// What the earlier passes placed by rule stays: a form without the
// breathing of the word's first vowel gets it, joined to the form's accent
// (и́мѧ is written и҆́мѧ), and a plain о where they wrote ѻ or ѡ keeps theirs
// (Ѻ҆тца̀, not Отца̀); an initial ѧ, е or у stays as the form has it, being a
// letter of its own beside ꙗ, є and ᲂу (ѧ҆̀ and ꙗ҆̀ are both written). A final
// ъ stays too, as a form of another length is never written.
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
