#include "rubrikon/conversion.h"

#include "rubrikon/passes/breathing.h"
#include "rubrikon/passes/c_to_s.h"
#include "rubrikon/passes/hard_sign.h"
#include "rubrikon/passes/n_to_i.h"
#include "rubrikon/passes/initial_forms.h"

namespace rubrikon {

namespace {

const std::array<StageInfo, 8> kStages{{
    {1, "breathing", "Placing Breathings"},
    {2, "\xD0\xAA", "Placing \xD0\xAA at the end of words"},  // Ъ
    {3, "Titles", "Processing Titles..."},
    {4, "C--->S", ""},
    {5, "N--->i", "Replacing i-symbol"},
    {6, "Special symbols", "Processing special symbols"},
    {7, "Accents", "Placing accents automatic"},
    {8, "iat", "Placing iat automatic"},
}};

}  // namespace

const std::array<StageInfo, 8>& automatic_stages() { return kStages; }

void convert_automatic(WorkingText& text, const PassContext& ctx,
                       const bases::TitleList& title_list, ConversionStats* stats_out,
                       const StageHook& hook) {
  ConversionStats stats;
  // The stage table and the calls stay in one place so that their order
  // cannot drift apart.
  const std::array<std::function<void()>, 8> run{{
      [&] { breathing(text, ctx); },
      [&] { hard_sign(text, ctx); },
      [&] { titles(text, ctx, title_list, &stats.titles); },
      [&] { c_to_s(text, ctx); },
      [&] { n_to_i(text, ctx); },
      [&] { special_symbols(text, ctx); },
      [&] { auto_accents(text, ctx, &stats.accents); },
      [&] { auto_iat(text, ctx, &stats.iat); },
  }};
  for (std::size_t i = 0; i < kStages.size(); ++i) {
    if (ctx.should_stop()) break;
    if (hook) hook(kStages[i], StageEvent::Begin);
    run[i]();
    if (hook) hook(kStages[i], StageEvent::End);
  }
  if (stats_out) *stats_out = stats;
}

}  // namespace rubrikon
