// learn: learning by majority from hand-accented documents, without the
// grabber window. Prints what each base would receive, then appends it
// unless told not to.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "command.h"
#include "rubrikon/bases/write_lock.h"
#include "rubrikon/document.h"
#include "rubrikon/learning/learning.h"

namespace rubrikon::cli {
namespace {

constexpr const char* kOtherUsage = "--other-usage";

// One status line on a terminal, rewritten when the percentage changes;
// nothing when stderr is a file or a pipe.
class LearnProgress {
 public:
  LearnProgress() : on_(::isatty(STDERR_FILENO) == 1) {}
  ~LearnProgress() {
    if (on_ && shown_) std::fprintf(stderr, "\r\033[K");
  }
  // Reading document `number` of `count`.
  void document(int number, int count) {
    number_ = number;
    count_ = count;
    percent_ = -1;
  }
  void operator()(learning::LearnPhase phase, int round, long long done, long long total) {
    if (!on_) return;
    const int percent = total > 0 ? static_cast<int>(100 * done / total) : 100;
    if (phase == phase_ && round == round_ && percent == percent_) return;
    phase_ = phase;
    round_ = round;
    percent_ = percent;
    if (phase == learning::LearnPhase::Reading)
      std::fprintf(stderr, "\r\033[Kreading %d of %d %3d%%", number_, count_, percent);
    else
      std::fprintf(stderr, "\r\033[Kchecking, round %d %3d%%", round, percent);
    std::fflush(stderr);
    shown_ = true;
  }

 private:
  bool on_;
  bool shown_ = false;
  learning::LearnPhase phase_ = learning::LearnPhase::Reading;
  int round_ = -1, percent_ = -1;
  int number_ = 1, count_ = 1;
};

int learn(const Args& raw) {
  const auto args =
      parse_args(raw, {"--dry-run", "--omega", "--context-only"}, {"--base-dir", kOtherUsage, kInputOption});
  if (args.positional.empty()) throw UsageError{"expected at least one DOCUMENT"};
  // The documents of another usage of the abbreviations, each one of the
  // DOCUMENTs (by its path, however spelt).
  auto same_file = [](const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
  };
  std::vector<bool> other_usage(args.positional.size(), false);
  for (const auto& [name, value] : args.options) {
    if (name != kOtherUsage) continue;
    bool found = false;
    for (std::size_t i = 0; i < args.positional.size(); ++i)
      if (same_file(args.positional[i], value)) other_usage[i] = found = true;
    if (!found) throw UsageError{std::string(kOtherUsage) + " " + value + ": not one of the DOCUMENTs"};
  }
  learning::give_back_large_blocks();
  // Absolute, so that every error names the full path of its file.
  const std::shared_ptr<Database> db = open_database(args, DirSpelling::Absolute);

  Settings settings;
  settings.omikron_placing = !args.has("--omega");
  learning::LearnControl control;
  control.settings = &settings;
  learning::Learnt learnt;
  // What the bases lack is learnt under the write lock that the appending
  // then takes again: another learn of the same documents, run at the same
  // time, learns once this one has written, and adds nothing twice.
  std::optional<bases::WriteLock> lock;
  {
    // A few documents in memory at a time: a corpus of many books is read
    // book by book into the word counts, the next books unpacked meanwhile.
    LearnProgress progress;
    control.progress = std::ref(progress);
    learning::Learner learner;
    learner.spell_titled_by(learning::title_list_for_learning(*db));
    learner.set_context_only(args.has("--context-only"));
    const std::size_t n = args.positional.size();
    std::vector<LoadReport> reports(n);
    learner.read_all(
        n, [&](std::size_t i) { return load_input(args.positional[i], args, reports[i]); },
        [&](std::size_t i) { return other_usage[i]; }, control,
        [&](std::size_t i) {
          say_loaded(args.positional[i], reports[i]);
          progress.document(static_cast<int>(i) + 1, static_cast<int>(n));
        });
    if (!args.has("--dry-run")) lock.emplace(*db, "learn");
    learnt = learner.learn(*db, control);
  }

  const auto& s = learnt.summary;
  std::cout << "words read: " << s.words_read << " (" << s.titled << " under a titla, " << s.numerals
            << " with digits, not learnt)\n"
            << "distinct words: " << s.distinct << "\n"
            << "learnt: " << s.learnt << " (" << s.by_letters << " by letters, " << s.by_exception << " by exception; "
            << s.settled << " needing no new line)\n"
            << "given up: " << s.given_up << "\n"
            << "titled written forms: " << s.titled_distinct << ", given accent and iat lines: " << s.titled_learnt
            << "\n";
  for (std::size_t b = 0; b < learnt.bases.size(); ++b)
    std::cout << learning::kLearntBases[b] << ": " << learnt.bases[b].size() << " lines\n";
  if (args.has("--dry-run")) return 0;
  check_standard_output();  // the counts are the command's result
  learning::write_learnt(learnt, *db);
  std::cerr << learnt.line_count() << " lines added to the bases in " << db->dir() << "\n";
  return 0;
}

const Registration learn_cmd{
    {"learn",
     "learn DOCUMENT... [--base-dir DIR] [--dry-run] [--omega] [--context-only] [--other-usage DOCUMENT]... "
     "[--input=HOW]",
     "Learn by majority from hand-accented documents: for every word, the form most of\n"
     "      its occurrences have, as accent, iat, letter and titbase2.txt lines that are\n"
     "      checked by converting the word, and the context records of the words\n"
     "      written in several forms (ctxbasen.txt). Prints how many lines each base would\n"
     "      receive, then appends them.",
     "      --base-dir DIR  the database directory (default: as rubrikon-cli --help says)\n"
     "      --dry-run       print the counts only; write nothing\n"
     "      --context-only  learn the context records alone (ctxbasen.txt), keying the\n"
     "                      titled neighbours as the database's title lines leave their words\n"
     "      --omega         check as convert --omega will convert: word-initial o as omega\n"
     "      --other-usage DOCUMENT  one of the DOCUMENTs that spells out words the others\n"
     "                      title: learnt from, but not counted when a word the title lines\n"
     "                      abbreviate is weighed for a line that spells it out (may be repeated)\n" +
         std::string(kInputHelp),
     learn}};

}  // namespace
}  // namespace rubrikon::cli
