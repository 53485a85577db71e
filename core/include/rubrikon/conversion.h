#pragma once
// The eight automatic stages of a conversion, one after another in chain
// order: breathing, final hard sign, titles and parallel letters, C--->S,
// N--->i, special symbols, automatic accents, automatic iat. The batch front
// ends (command line, benchmark) run them through this; the GUI drives the
// same passes one by one from its own workers.

#include <array>
#include <functional>
#include <string_view>

#include "rubrikon/accents/auto_accents.h"
#include "rubrikon/accents/auto_iat.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/pass_context.h"
#include "rubrikon/passes/titles.h"
#include "rubrikon/working_text.h"

namespace rubrikon {

struct StageInfo {
  int number;               // 1..8, the order of the chain
  std::string_view caption; // the stage button's caption ("Titles", "N--->i", ...)
  std::string_view status;  // the status text while it runs (UTF-8); empty for C--->S
};

// The eight stages in order.
const std::array<StageInfo, 8>& automatic_stages();

struct ConversionStats {
  TitleStats titles;
  AccentStats accents;
  IatStats iat;
};

enum class StageEvent { Begin, End };
using StageHook = std::function<void(const StageInfo&, StageEvent)>;

// Runs the stages on `text`. The titles stage uses `title_list` (loaded by
// bases::slova_init); the accent and iat stages write "prom.txt" and
// "prom2.txt" in ctx.base_dir. A stop request ends the run after the stage in
// progress. Errors (a missing or malformed base) propagate from the stage
// that met them; the stages before it have done their work.
void convert_automatic(WorkingText& text, const PassContext& ctx,
                       const bases::TitleList& title_list, ConversionStats* stats = nullptr,
                       const StageHook& hook = {});

}  // namespace rubrikon
