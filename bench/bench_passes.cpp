// Times the rule passes over about 1 MB of real Russian text (Cathisma 1 in
// modern letters, repeated), in the order of the chain. The titles pass needs
// bases and is timed elsewhere; its numeral share is stood in for by a word
// loop that calls numeral_step on every word, over copies that carry a line of
// numbers each. Prints the best of several runs per pass and in all.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rubrikon/char_classes.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/passes/breathing.h"
#include "rubrikon/passes/c_to_s.h"
#include "rubrikon/passes/hard_sign.h"
#include "rubrikon/passes/initial_forms.h"
#include "rubrikon/passes/n_to_i.h"
#include "rubrikon/passes/numerals.h"

using namespace rubrikon;

namespace {

constexpr std::size_t kTargetBytes = 1 << 20;
constexpr int kRuns = 5;

bool is_word_char(std::uint8_t b) {
  static const ByteSet word = digits() | vowels() | consonants() | ByteSet{0xFA};
  return word.contains(b);
}

// The word loop of the titles pass with only its numeral step.
void numerals_by_word(WorkingText& text, const PassContext& ctx) {
  int text_len = text.length();
  int pos = 1;
  while (true) {
    ctx.report(pos);
    while (pos <= text_len && !is_word_char(text.at(pos))) ++pos;
    if (pos > text_len) return;
    const int start = pos;
    int end = pos;
    while (end <= text_len && is_word_char(text.at(end))) ++end;
    numeral_step(text, start, end, text_len);
    if (ctx.should_stop() || end >= text_len) return;
    pos = end;
  }
}

struct Pass {
  const char* name;
  std::function<void(WorkingText&, const PassContext&)> run;
  double best_ms = 1e300;
};

}  // namespace

int main() {
  const std::string path = std::string(RUBRIKON_CORPUS_DIR) + "/cathisma1-civil.txt";
  if (!std::filesystem::exists(path)) {
    std::printf("bench_passes: %s not found; nothing measured\n", path.c_str());
    return 0;
  }
  const std::string civil = read_file(path);
  const std::string numbers = cp1251::from_utf8("Глава 12, стих 7; лета 2024 и 007, псалом 150.\r\n");
  std::string data;
  while (data.size() < kTargetBytes) data += civil + numbers;
  const WorkingText source = read_plain_text(data);

  std::vector<Pass> passes = {
      {"breathing", breathing}, {"hard sign", hard_sign}, {"numerals (word loop)", numerals_by_word},
      {"C--->S", c_to_s},       {"N--->i", n_to_i},       {"special symbols", special_symbols},
  };
  Settings settings;
  PassContext ctx;
  ctx.settings = &settings;
  // A real worker reports progress and polls its stop mark; so does this.
  long long last_progress = 0;
  ctx.progress = [&last_progress](int p) { last_progress = p; };
  ctx.stop_requested = [] { return false; };

  double best_total = 1e300;
  int final_len = 0;
  for (int run = 0; run < kRuns; ++run) {
    WorkingText t = source;
    double total = 0;
    for (Pass& p : passes) {
      const auto t0 = std::chrono::steady_clock::now();
      p.run(t, ctx);
      const auto t1 = std::chrono::steady_clock::now();
      const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
      p.best_ms = std::min(p.best_ms, ms);
      total += ms;
    }
    best_total = std::min(best_total, total);
    final_len = t.length();
  }

  std::printf("text: %d characters in, %d out (%d copies of cathisma1-civil.txt)\n", source.length(), final_len,
              static_cast<int>(data.size() / (civil.size() + numbers.size())));
  for (const Pass& p : passes) std::printf("  %-22s %8.2f ms\n", p.name, p.best_ms);
  std::printf("  %-22s %8.2f ms  (best of %d runs; target < 100 ms: %s)\n", "all", best_total, kRuns,
              best_total < 100.0 ? "met" : "MISSED");
  return 0;
}
