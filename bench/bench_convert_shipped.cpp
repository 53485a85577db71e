// The automatic stages on 1 MB of typed text with the shipped
// database (data/base, learnt from the whole learning corpus): the time a
// user waits for a large document. The text is Church Slavonic of the
// learning corpus (the Gospels first, then the other books in name order) as
// a person types it in modern letters, cut at 1 MB; words under a titla keep
// their written letters, so the title lines meet them as abbreviations.
//
// Target on one core: at most 0.2 s for all the stages once the compiled
// image of the bases exists (the second run below); the first run, which
// builds every index from the bases' text, is printed beside it, and so is the
// loading of the title list.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "rubrikon/bases/title_list.h"
#include "rubrikon/conversion.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/grabber/grab_words.h"
#include "rubrikon/modern_letters.h"
#include "support/learning_books.h"
#include "support/typed_text.h"

using namespace rubrikon;

namespace {

constexpr double kTargetSeconds = 0.2;
constexpr std::size_t kBytes = 1 << 20;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

int main() {
  const std::filesystem::path corpus = std::filesystem::path(RUBRIKON_CORPUS_DIR) / "learning";
  const std::string shipped = std::string(RUBRIKON_SOURCE_DIR) + "/data/base/";
  if (!std::filesystem::is_directory(corpus)) {
    std::printf("learning corpus not found: %s\n", corpus.c_str());
    return 0;
  }
  std::vector<std::filesystem::path> books = bench::learning_books(corpus);
  std::sort(books.begin(), books.end(), [](const auto& a, const auto& b) {
    const bool ga = a.filename().string().starts_with("Evangelie"), gb = b.filename().string().starts_with("Evangelie");
    return ga != gb ? ga : a < b;
  });
  std::string typed;
  for (const auto& b : books) {
    if (typed.size() >= kBytes) break;
    bench::append_typed(load_document(b.string()), typed, kBytes);
  }
  typed.resize(std::min(typed.size(), kBytes));

  // The conversion writes its lists of unplaced words into the database
  // folder: it works on a copy.
  std::string tmpl = (std::filesystem::temp_directory_path() / "rubrikon-bench-shipped-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string db = tmpl + "/";
  std::size_t base_bytes = 0;
  for (const auto& e : std::filesystem::directory_iterator(shipped))
    if (e.path().extension() == ".txt") {
      const std::string data = read_file(e.path().string());
      base_bytes += data.size();
      write_file_atomically(db + e.path().filename().string(), data);
    }

  const WorkingText typed_text = bench::plain_document(typed);
  std::printf("shipped database: %.1f MB in %s\n", base_bytes / 1048576.0, shipped.c_str());
  std::printf("text: %zu bytes typed from the learning corpus\n", typed.size());

  // Twice, each time with the database opened afresh: the first run builds
  // the bases' indexes from their text and writes the compiled image when the
  // database is closed; the second reads them from the image, as every later
  // conversion of the user does.
  double totals[2] = {0, 0};
  for (int run = 0; run < 2; ++run) {
    WorkingText text = typed_text;
    const double t_titles = now();
    bases::TitleList titles;
    auto database = Database::open(db);
    bases::slova_init(*database, titles);
    const double titles_loaded = now() - t_titles;

    Settings settings;
    PassContext ctx;
    ctx.database = database;
    ctx.settings = &settings;
    ConversionStats stats;
    std::vector<double> seconds(automatic_stages().size(), 0);
    double stage_start = 0;
    const double t0 = now();
    convert_automatic(text, ctx, titles, &stats, [&](const StageInfo& s, StageEvent e) {
      if (e == StageEvent::Begin)
        stage_start = now();
      else
        seconds[static_cast<std::size_t>(s.number - 1)] = now() - stage_start;
    });
    totals[run] = now() - t0;
    std::printf("%s: title list loaded in %.3f s (%zu entries); %d characters after conversion\n",
                run == 0 ? "first run, no compiled image" : "second run, with the compiled image", titles_loaded,
                titles.entries.size(), text.length());
    for (const auto& s : automatic_stages())
      std::printf("  %-22s %.3f s\n", std::string(s.caption).c_str(), seconds[static_cast<std::size_t>(s.number - 1)]);
    std::printf("all %zu automatic stages: %.3f s\n", automatic_stages().size(), totals[run]);
    ctx.database.reset();
    database.reset();  // writes the image
  }
  const double total = totals[1];
  std::filesystem::remove_all(tmpl);
  const bool met = total <= kTargetSeconds;
  std::printf("target (second run): at most %.1f s: %s\n", kTargetSeconds, met ? "met" : "MISSED");
  return met ? 0 : 1;
}
