// Unicode export of the large hand-accented corpus document: text and HTML.
// Prints characters, time per export and throughput.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "rubrikon/document.h"
#include "rubrikon/unicode/church_slavonic.h"
#include "rubrikon/unicode/html_export.h"

using namespace rubrikon;

namespace {

template <class F>
double best_ms(int rounds, F&& f) {
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
    if (d.count() < best) best = d.count();
  }
  return best;
}

}  // namespace

int main() {
  const std::string path = std::string(RUBRIKON_CORPUS_DIR) + "/psalter-gospels.rtf";
  if (!std::filesystem::exists(path)) {
    std::printf("skipped: %s not found\n", path.c_str());
    return 0;
  }
  const WorkingText text = load_document(path);
  const double chars = text.length();
  std::size_t bytes = 0;

  const double text_ms = best_ms(5, [&] { bytes = unicode::to_utf8(text).size(); });
  std::printf("to_utf8:    %.0f characters -> %zu bytes, %.1f ms (%.1f M characters/s)\n", chars, bytes, text_ms,
              chars / text_ms / 1e3);
  const double html_ms = best_ms(5, [&] { bytes = unicode::to_html(text, "psalter-gospels.rtf").size(); });
  std::printf("to_html:    %.0f characters -> %zu bytes, %.1f ms (%.1f M characters/s)\n", chars, bytes, html_ms,
              chars / html_ms / 1e3);
  // A live view redraws the paragraph being edited; one in the middle.
  const double para_ms = best_ms(50, [&] { bytes = unicode::paragraph_at(text, text.length() / 2).utf8().size(); });
  std::printf("paragraph_at (middle of the text): %.3f ms\n", para_ms);
  return 0;
}
