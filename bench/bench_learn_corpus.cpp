// Learning the whole learning corpus (28 books, about 3.15 million words,
// one xz-compressed Unicode file a book) as rubrikon-cli learn does for
// scripts/build-base: the books decompressed, loaded and taken into words a
// few at a time on several threads while the one before is counted, each
// book let go once counted, then the majorities checked in rounds of
// conversion, into a database holding only the hand-written lines of
// data/handmade/.
//
// Target: at most 8 s from the first book opened to the lines proposed, and
// at most 400 MB of peak memory (the process's peak resident set). The
// figures are printed per phase; the machine's load is worth noting beside
// them (uptime), as the reading and the context records use several cores.

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "rubrikon/database.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/learning/learning.h"
#include "support/learning_books.h"

using namespace rubrikon;

namespace {

constexpr double kTargetSeconds = 8.0;
constexpr double kTargetPeakMb = 400.0;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double peak_mb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

int main() {
  const std::filesystem::path corpus = std::filesystem::path(RUBRIKON_CORPUS_DIR) / "learning";
  if (!std::filesystem::is_directory(corpus)) {
    std::printf("learning corpus not found: %s\n", corpus.c_str());
    return 0;
  }
  const std::vector<std::filesystem::path> books = bench::learning_books(corpus);

  std::string tmpl = (std::filesystem::temp_directory_path() / "rubrikon-bench-learn-corpus-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string db = tmpl + "/";
  const std::filesystem::path handmade = std::filesystem::path(RUBRIKON_SOURCE_DIR) / "data" / "handmade";
  for (const char* name : {"udbasen.txt", "iatbasen.txt", "fbasen.txt", "vbasen.txt", "wbasen.txt", "sbasen.txt",
                           "titbasen.txt", "titbase2.txt", "korbasen.txt", "sufbasen.txt"}) {
    const auto from = handmade / name;
    write_file_atomically(db + name, std::filesystem::exists(from) ? read_file(from.string()) : std::string());
  }

  learning::give_back_large_blocks();  // as rubrikon-cli learn does
  const double start = now();
  std::atomic<long long> characters{0}, loading_us{0};
  learning::Learner learner;
  learner.read_all(books.size(),
                   [&](std::size_t i) {
                     const double t0 = now();
                     WorkingText doc = load_document(books[i].string());
                     loading_us += static_cast<long long>((now() - t0) * 1e6);
                     characters += doc.length();
                     return doc;
                   },
                   {});
  const double read_end = now();
  std::printf("%zu books read: %lld characters in %.2f s (decompressing and loading %.2f s summed over the threads)\n",
              books.size(), characters.load(), read_end - start, static_cast<double>(loading_us.load()) / 1e6);
  std::printf("peak memory after reading: %.0f MB\n", peak_mb());

  double check_start = 0;
  learning::LearnControl control;
  control.progress = [&](learning::LearnPhase phase, int, long long, long long) {
    if (phase == learning::LearnPhase::Checking && check_start == 0) {
      check_start = now();
      std::printf("peak memory when checking begins: %.0f MB\n", peak_mb());
    }
  };
  const learning::Learnt learnt = learner.learn(Database(db), control);
  const double end = now();
  if (check_start == 0) check_start = end;
  const auto& s = learnt.summary;
  std::printf("majorities and targets %.2f s, %d check rounds %.2f s\n", check_start - read_end, s.check_rounds,
              end - check_start);
  std::printf(
      "  %d words read, %d under a titla, %d with digits; %d distinct, %d learnt (%d by letters, %d by "
      "exception), %d given up; %zu lines proposed\n",
      s.words_read, s.titled, s.numerals, s.distinct, s.learnt, s.by_letters, s.by_exception, s.given_up,
      learnt.line_count());
  const double total = end - start, peak = peak_mb();
  std::printf("learning the corpus: %.2f s, peak memory %.0f MB\n", total, peak);

  std::filesystem::remove_all(tmpl);
  const bool met = total <= kTargetSeconds && peak <= kTargetPeakMb;
  std::printf("target: at most %.0f s and %.0f MB: %s\n", kTargetSeconds, kTargetPeakMb, met ? "met" : "MISSED");
  return met ? 0 : 1;
}
