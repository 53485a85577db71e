#pragma once
// The automatic stages of a conversion (the leading rows of the stage table
// in rubrikon/stages.h), one after another in chain order. The batch front
// ends (command line, benchmark) run them all through convert_automatic; the
// GUI runs them one by one from its own workers through run_automatic_stage.

#include <array>
#include <functional>
#include <string_view>

#include "rubrikon/accents/auto_accents.h"
#include "rubrikon/accents/auto_iat.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/context/context_stage.h"
#include "rubrikon/guess/guess_stage.h"
#include "rubrikon/pass_context.h"
#include "rubrikon/passes/titles.h"
#include "rubrikon/stages.h"
#include "rubrikon/working_text.h"

namespace rubrikon {

struct ConversionStats {
  TitleStats titles;
  AccentStats accents;
  IatStats iat;
  ContextStats context;
  GuessStats guess;  // the context stage ends with the guess (guess_stage.h)
};

// Runs one automatic stage on `text`; `stats`, if given, gets its figures.
void run_automatic_stage(StageId id, WorkingText& text, const PassContext& ctx, const bases::TitleList& title_list,
                         ConversionStats* stats = nullptr);

enum class StageEvent { Begin, End };
using StageHook = std::function<void(const StageInfo&, StageEvent)>;

// Runs the stages on `text`. The titles stage uses `title_list` (loaded by
// bases::slova_init); the accent and iat stages write "prom.txt" and
// "prom2.txt" in ctx.database, both once the last stage has run (a stop
// request ends the run after the stage in progress, and the lists made so far
// are written). Errors (a missing or malformed base) propagate from the stage
// that met them; the stages before it have done their work on the text, and
// the lists of the run before are left as they were.
void convert_automatic(WorkingText& text, const PassContext& ctx, const bases::TitleList& title_list,
                       ConversionStats* stats = nullptr, const StageHook& hook = {});

}  // namespace rubrikon
