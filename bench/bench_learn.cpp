// Learning by majority from the psalter and gospels (152,453 words as the
// corpus counts them, 23,225 under a titla; the grabber's notion of a word
// finds 152,423), the large hand-accented document of the corpus,
// into an empty database: reading the words and taking the majorities, then
// the rounds of conversion that check every learnt word. A second run learns
// the same document into the database the first one filled, where every word
// is settled and nothing is proposed.
//
// Target on one core: the whole learning under 5 s (the document loaded
// beforehand; its loading is printed apart).

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "rubrikon/database.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/learning/learning.h"

using namespace rubrikon;

namespace {

constexpr double kTargetSeconds = 5.0;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct Timed {
  learning::Learnt learnt;
  double total = 0, reading = 0;  // seconds
  int rounds = 0;
};

Timed timed_learn(const WorkingText& doc, const std::string& db) {
  Timed t;
  double start = now(), read_end = 0;
  learning::LearnControl control;
  control.progress = [&](learning::LearnPhase phase, int, long long, long long) {
    if (phase == learning::LearnPhase::Checking && read_end == 0) read_end = now();
  };
  t.learnt = learning::learn({&doc}, Database(db), control);
  t.total = now() - start;
  t.reading = (read_end == 0 ? now() : read_end) - start;
  return t;
}

void print(const char* label, const Timed& t) {
  const auto& s = t.learnt.summary;
  std::printf("%s: %.3f s (reading and majorities %.3f s, %d check rounds %.3f s)\n", label, t.total, t.reading,
              s.check_rounds, t.total - t.reading);
  std::printf("  %d words read, %d under a titla; %d distinct, %d learnt, %d given up; %zu lines proposed\n",
              s.words_read, s.titled, s.distinct, s.learnt, s.given_up, t.learnt.line_count());
}

}  // namespace

int main() {
  const std::string path = std::string(RUBRIKON_CORPUS_DIR) + "/psalter-gospels.rtf";
  if (!std::filesystem::exists(path)) {
    std::printf("corpus not found: %s\n", path.c_str());
    return 0;
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "rubrikon-bench-learn-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string db = tmpl + "/";
  for (const char* name : {"udbasen.txt", "iatbasen.txt", "fbasen.txt", "vbasen.txt", "wbasen.txt", "sbasen.txt",
                           "titbasen.txt", "titbase2.txt", "korbasen.txt", "sufbasen.txt"})
    write_file_atomically(db + name, "");

  const double load_start = now();
  const WorkingText doc = load_document(path);
  std::printf("document loaded in %.3f s: %d characters\n", now() - load_start, doc.length());

  const Timed first = timed_learn(doc, db);
  print("learning into an empty database", first);
  learning::write_learnt(first.learnt, Database(db));
  const Timed again = timed_learn(doc, db);
  print("learning again into the filled database", again);

  std::filesystem::remove_all(tmpl);
  const bool met = first.total < kTargetSeconds && again.total < kTargetSeconds;
  std::printf("target: under %.1f s each: %s\n", kTargetSeconds, met ? "met" : "MISSED");
  return met ? 0 : 1;
}
