#include "rubrikon/conversion.h"

#include <stdexcept>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/write_lock.h"
#include "rubrikon/context/context_stage.h"
#include "rubrikon/database.h"
#include "rubrikon/file_io.h"
#include "rubrikon/passes/breathing.h"
#include "rubrikon/passes/c_to_s.h"
#include "rubrikon/passes/hard_sign.h"
#include "rubrikon/passes/initial_forms.h"
#include "rubrikon/passes/n_to_i.h"

namespace rubrikon {

namespace {

using S = StageId;
using K = StageKind;
constexpr std::nullopt_t none = std::nullopt;

constexpr std::array<StageInfo, kStageCount> kStages{{
    {S::breathing, 1, "breathing", "Placing Breathings", K::Automatic, {S::hard_sign, none, none}},
    {S::hard_sign,
     2,
     "\xD0\xAA",
     "Placing \xD0\xAA at the end of words",
     K::Automatic,  // Ъ
     {S::titles, none, none}},
    {S::titles, 3, "Titles", "Processing Titles...", K::Automatic, {S::c_to_s, none, none}},
    {S::c_to_s, 4, "C--->S", "", K::Automatic, {S::n_to_i, none, none}},
    {S::n_to_i, 5, "N--->i", "Replacing i-symbol", K::Automatic, {S::special, none, none}},
    {S::special, 6, "Special symbols", "Processing special symbols", K::Automatic, {S::accents_auto, none, none}},
    {S::accents_auto,
     7,
     "Accents",
     "Placing accents automatic",
     K::Automatic,
     {S::iat_auto, S::context, S::accents_manual}},
    {S::iat_auto, 8, "iat", "Placing iat automatic", K::Automatic, {S::context, S::accents_manual, S::iat_manual}},
    {S::context, 9, "Context", "Choosing forms by context", K::Automatic, {S::accents_manual, S::iat_manual, none}},
    {S::accents_manual, 10, "Accents2", "Placing accents manual", K::ManualAccents, {S::iat_manual, none, none}},
    {S::iat_manual, 11, "iat2", "Placing iat manual", K::ManualIat, {none, none, none}},
}};

constexpr std::size_t automatic_count() {
  std::size_t n = 0;
  while (n < kStages.size() && kStages[n].kind == K::Automatic) ++n;
  return n;
}

// stage_info() indexes the table by the id, numbers follow the rows, and the
// automatic stages lead.
static_assert([] {
  for (std::size_t i = 0; i < kStages.size(); ++i) {
    if (static_cast<std::size_t>(kStages[i].id) != i) return false;
    if (kStages[i].number != static_cast<int>(i) + 1) return false;
    if (i >= automatic_count() && kStages[i].kind == K::Automatic) return false;
  }
  return true;
}());

}  // namespace

const std::array<StageInfo, kStageCount>& stage_table() { return kStages; }

const StageInfo& stage_info(StageId id) { return kStages[static_cast<std::size_t>(id)]; }

std::span<const StageInfo> automatic_stages() { return std::span<const StageInfo>(kStages.data(), automatic_count()); }

void run_automatic_stage(StageId id, WorkingText& text, const PassContext& ctx, const bases::TitleList& title_list,
                         ConversionStats* stats) {
  switch (id) {
    case S::breathing:
      return breathing(text, ctx);
    case S::hard_sign:
      return hard_sign(text, ctx);
    case S::titles:
      return titles(text, ctx, title_list, stats ? &stats->titles : nullptr);
    case S::c_to_s:
      return c_to_s(text, ctx);
    case S::n_to_i:
      return n_to_i(text, ctx);
    case S::special:
      return special_symbols(text, ctx);
    case S::accents_auto:
      return auto_accents(text, ctx, stats ? &stats->accents : nullptr);
    case S::iat_auto:
      return auto_iat(text, ctx, stats ? &stats->iat : nullptr);
    case S::context:
      // The words every base has left unknown are guessed once the context
      // base has had its say.
      context_forms(text, ctx, stats ? &stats->context : nullptr);
      return guess_unknown(text, ctx, stats ? &stats->guess : nullptr);
    case S::accents_manual:
    case S::iat_manual:
      break;
  }
  throw std::logic_error("run_automatic_stage: not an automatic stage");
}

void convert_automatic(WorkingText& text, const PassContext& ctx, const bases::TitleList& title_list,
                       ConversionStats* stats_out, const StageHook& hook) {
  ConversionStats stats;
  // The lists of unplaced words are written once every stage has run: a
  // stage that fails leaves the lists of the last run as they were, never
  // this run's first half of them.
  UnplacedLists lists;
  PassContext run = ctx;
  if (!run.unplaced) run.unplaced = &lists;
  for (const StageInfo& s : automatic_stages()) {
    if (run.should_stop()) break;
    if (hook) hook(s, StageEvent::Begin);
    run_automatic_stage(s.id, text, run, title_list, &stats);
    if (hook) hook(s, StageEvent::End);
  }
  if (run.unplaced == &lists && (lists.accents || lists.iat)) {
    const bases::WriteLock lock(ctx.db(), "automatic stages");
    if (lists.accents)
      write_file_atomically(ctx.db().path(bases::kAccentUnplaced), *lists.accents, bases::kLockedTempPrefix);
    if (lists.iat) write_file_atomically(ctx.db().path(bases::kIatUnplaced), *lists.iat, bases::kLockedTempPrefix);
  }
  if (stats_out) *stats_out = stats;
}

}  // namespace rubrikon
