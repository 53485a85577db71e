// convert: the automatic stages on a document, as "Start" runs them up
// to the manual stages, for batch work.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "command.h"
#include "rubrikon/bases/base_check.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/conversion.h"
#include "rubrikon/document.h"

namespace rubrikon::cli {
namespace {

// One status line on a terminal, rewritten in place; nothing when stderr is
// a file or a pipe, so scripts see only the summary and the errors.
class ProgressLine {
 public:
  ProgressLine() : on_(::isatty(STDERR_FILENO) == 1) {}

  void stage(const StageInfo& s) {
    stage_ = s;
    percent_ = -1;
    show(0);
  }
  void position(int pos, int length) {
    const int percent = length > 0 ? std::min(100, static_cast<int>(100LL * pos / length)) : 100;
    if (percent != percent_) show(percent);
  }
  void finish() {
    if (on_ && shown_) std::fprintf(stderr, "\r\033[K");
  }

 private:
  void show(int percent) {
    percent_ = percent;
    if (!on_) return;
    const std::string_view what = stage_.status.empty() ? stage_.caption : stage_.status;
    std::fprintf(stderr, "\r\033[K[%d/%zu] %.*s %3d%%", stage_.number, automatic_stages().size(),
                 static_cast<int>(what.size()), what.data(), percent);
    std::fflush(stderr);
    shown_ = true;
  }
  bool on_;
  bool shown_ = false;
  StageInfo stage_ = automatic_stages().front();
  int percent_ = -1;
};

int convert(const Args& raw) {
  const auto args = parse_args(raw, {"--omega", "--no-context", "--no-guess", "--no-stress-marks"}, {"--base-dir", kInputOption});
  if (args.positional.size() != 2) throw UsageError{"expected IN and OUT"};
  const std::string& in = args.positional[0];
  const std::string& out = args.positional[1];
  std::error_code ec;
  if (std::filesystem::equivalent(in, out, ec))
    throw UsageError{"OUT is the input document, which convert never changes"};
  // Absolute, so that every error names the full path of its file.
  std::string base_dir = std::filesystem::absolute(base_dir_option(args)).lexically_normal().string();
  if (base_dir.empty() || base_dir.back() != '/') base_dir += '/';
  if (const auto name = bases::database_file_at(base_dir, out); !name.empty())
    throw UsageError{"OUT is " + bases::base_path(base_dir, name) +
                     ", a file of the database, which convert never overwrites"};

  WorkingText text = load_input(in, args);
  bases::TitleList title_list;
  bases::slova_init(base_dir, title_list);

  Settings settings;
  settings.omikron_placing = !args.has("--omega");
  settings.context_stage = !args.has("--no-context");
  settings.guess_unknown = !args.has("--no-guess");
  settings.stress_marks = !args.has("--no-stress-marks");
  PassContext ctx;
  ctx.base_dir = base_dir;
  ctx.settings = &settings;
  ProgressLine progress;
  ctx.progress = [&](int pos) { progress.position(pos, text.length()); };

  ConversionStats stats;
  try {
    convert_automatic(text, ctx, title_list, &stats, [&](const StageInfo& s, StageEvent e) {
      if (e == StageEvent::Begin) progress.stage(s);
    });
  } catch (...) {
    progress.finish();
    throw;
  }
  progress.finish();
  save_rtf(out, text);
  if (const std::size_t skipped = bases::skipped_line_count(base_dir); skipped > 0)
    std::cerr << "rubrikon-cli convert: " << skipped << (skipped == 1 ? " line" : " lines")
              << " of the bases passed over as wrong; rubrikon-cli check --base-dir " << base_dir
              << " lists them\n";

  std::cout << "parallel letters placed: " << stats.titles.parallel_letters << "\n"
            << "titles placed: " << stats.titles.titles << "\n"
            << "words accented: " << stats.accents.accented << "\n"
            << "iat letters placed: " << stats.iat.letters << "\n"

            << "words listed in prom.txt: " << stats.accents.listed << "\n"
            << "words listed in prom2.txt: " << stats.iat.listed << "\n"
            << "words changed by context: " << stats.context.changed << "\n"
            << "words guessed: " << stats.guess.guessed << "\n";
  // What reading the text made of stress marks and invisible characters, when
  // it had any.
  const auto& read = text.read_counts();
  if (read.stress_marks + read.yo > 0)
    std::cout << "stress marks read: " << read.stress_marks << " marks, " << read.yo
              << " \xD1\x91 (words accented by a mark alone: " << stats.accents.by_mark
              << ", by the base form on the mark: " << stats.accents.base_form_by_mark << ")\n";
  if (read.dropped() > 0)
    std::cout << "characters dropped: " << read.stray_marks << " stress marks after no vowel, "
              << read.soft_hyphens << " soft hyphens, " << read.zero_width_spaces
              << " zero-width spaces, " << read.zero_width_non_joiners << " zero-width non-joiners, "
              << read.zero_width_joiners << " zero-width joiners, " << read.byte_order_marks
              << " byte-order marks\n";
  return 0;
}

const Registration convert_cmd{{
    "convert", "convert IN OUT [--base-dir DIR] [--omega] [--no-context] [--no-guess] [--no-stress-marks] [--input=HOW]",
    "Run the automatic stages (breathing to the context stage) on a document\n"
    "      (RTF or plain text) and save the result as RTF; the unplaced words go to\n"
    "      prom.txt and prom2.txt in the database directory. IN is never changed.",
    std::string("      --base-dir DIR  the database directory (default: as rubrikon-cli --help says)\n"
                "      --omega         word-initial o as omega instead of omikron\n"
                "      --no-context    leave out the context stage (forms chosen by the neighbours)\n"
                "      --no-guess      leave the words no base knows unguessed (no accent, no\n"
                "                      letters by analogy with the corpus)\n"
                "      --no-stress-marks  stress marks typed in the text (U+0301, U+0300, \xD1\x91) only\n"
                "                      dropped, not taken as the place of the accent\n") +
        kInputHelp,
    convert}};

}  // namespace
}  // namespace rubrikon::cli
