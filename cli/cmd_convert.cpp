// convert: the automatic stages on a document, as "Start" runs them up
// to the manual stages, for batch work.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <thread>

#include "command.h"
#include "rubrikon/bases/base_check.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/context/context_base.h"
#include "rubrikon/conversion.h"
#include "rubrikon/document.h"
#include "rubrikon/error.h"
#include "rubrikon/file_io.h"
#include "rubrikon/office_document.h"
#include "rubrikon/review/review.h"
#include "rubrikon/unicode/html_export.h"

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

// The words to check as an HTML page marks them: reason and score.
std::vector<unicode::CheckMark> check_marks(const std::vector<review::WordScore>& words) {
  std::vector<unicode::CheckMark> out;
  char score[32];
  for (const review::WordScore& w : words) {
    std::snprintf(score, sizeof score, "%.3f", w.score);
    out.push_back({w.start, w.length, std::string(review::reason_name(w.reason)) + ' ' + score});
  }
  return out;
}

// --review-share P: a share from 0 to 1, or a percentage ("5%").
std::optional<double> review_share_option(const ParsedArgs& args) {
  if (!args.has("--review-share")) return std::nullopt;
  std::string v = args.value("--review-share");
  double scale = 1;
  if (!v.empty() && v.back() == '%') {
    v.pop_back();
    scale = 100;
  }
  std::size_t used = 0;
  double p = -1;
  try {
    p = std::stod(v, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  p /= scale;
  if (v.empty() || used != v.size() || !(p >= 0 && p <= 1))
    throw UsageError{"--review-share takes a share from 0 to 1 (or 0% to 100%): " + args.value("--review-share")};
  return p;
}

TitleUsage usage_option(const ParsedArgs& args) {
  if (!args.has("--usage")) return TitleUsage::Service;
  const std::string name = args.value("--usage");
  const auto chosen = usage_from_name(name);
  if (!chosen) throw UsageError{"--usage takes service or bible, not '" + name + "'"};
  return *chosen;
}

void apply_settings(const ParsedArgs& args, TitleUsage usage, Settings& settings) {
  settings.omikron_placing = !args.has("--omega");
  settings.context_stage = !args.has("--no-context");
  settings.guess_unknown = !args.has("--no-guess");
  settings.stress_marks = !args.has("--no-stress-marks");
  settings.title_usage = usage;
}

// One document of convert IN... --out-dir DIR: converted as convert IN OUT
// converts it, its unplaced words in lists of its own beside its output.
struct Job {
  std::string in;
  std::filesystem::path out, accent_list, iat_list;
  ConversionStats stats;
  std::string error;  // empty: converted
};

void convert_one(Job& job, const ParsedArgs& args, const std::shared_ptr<Database>& db,
                 const bases::TitleList& title_list, const Settings& settings) {
  WorkingText text = load_input(job.in, args);
  UnplacedLists lists;
  PassContext ctx;
  ctx.database = db;
  ctx.settings = &settings;
  ctx.unplaced = &lists;
  convert_automatic(text, ctx, title_list, &job.stats);
  save_rtf(job.out.string(), text);
  write_file_atomically(job.accent_list.string(), lists.accents.value_or(std::string()));
  write_file_atomically(job.iat_list.string(), lists.iat.value_or(std::string()));
}

// convert IN... --out-dir DIR [--jobs N]: the database loaded once, the
// documents converted side by side by N threads, each saved as DIR/NAME.rtf
// with DIR/NAME.prom.txt and DIR/NAME.prom2.txt (NAME: the document's name
// without its extension). A document that fails is said on stderr and the
// others go on; the exit code is then 1.
int convert_many(const ParsedArgs& args) {
  for (const char* alone : {"--review", "--review-share"})
    if (args.has(alone)) throw UsageError{std::string(alone) + " converts one document: not with --out-dir"};
  if (args.positional.empty()) throw UsageError{"expected IN... with --out-dir"};
  int jobs = 1;
  if (args.has("--jobs")) {
    const std::string v = args.value("--jobs");
    std::size_t used = 0;
    try {
      jobs = std::stoi(v, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (v.empty() || used != v.size() || jobs < 1)
      throw UsageError{"--jobs takes a number of 1 or more, not '" + v + "'"};
  }
  const std::filesystem::path dir = args.value("--out-dir");
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) throw Error("File not found", dir.string());
  const TitleUsage usage = usage_option(args);
  const std::shared_ptr<Database> db = open_database(args, DirSpelling::Absolute);

  std::vector<Job> work;
  std::set<std::string> names;
  for (const std::string& in : args.positional) {
    Job job;
    job.in = in;
    const std::string name = std::filesystem::path(in).stem().string();
    if (!names.insert(name).second)
      throw UsageError{"two documents named " + name + ": both would be saved as " + (dir / (name + ".rtf")).string()};
    job.out = dir / (name + ".rtf");
    job.accent_list = dir / (name + ".prom.txt");
    job.iat_list = dir / (name + ".prom2.txt");
    for (const auto& made : {job.out, job.accent_list, job.iat_list}) {
      if (std::filesystem::equivalent(in, made, ec))
        throw UsageError{made.string() + " is the input document, which convert never changes"};
      if (const auto base = bases::database_file_at(*db, made.string()); !base.empty())
        throw UsageError{made.string() + " is " + db->path(base) +
                         ", a file of the database, which convert never overwrites"};
    }
    work.push_back(std::move(job));
  }

  bases::TitleList title_list;
  bases::slova_init(*db, title_list, usage);
  Settings settings;
  apply_settings(args, usage, settings);

  // The context base read whole once, on a thread of its own while the
  // documents go through the stages before it, instead of each document
  // reading the records of its words again: the choices are the same.
  std::thread whole_context;
  if (settings.context_stage && work.size() > 1)
    whole_context = std::thread([&] {
      try {
        context::context_base(*db);
      } catch (...) {
        // A fault of the base is told by each document's own look-up.
      }
    });

  std::atomic<std::size_t> next{0};
  const auto worker = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < work.size();) {
      try {
        convert_one(work[i], args, db, title_list, settings);
      } catch (const std::exception& e) {
        work[i].error = e.what();
      }
    }
  };
  std::vector<std::thread> threads;
  const std::size_t n = std::min(work.size(), static_cast<std::size_t>(jobs));
  for (std::size_t t = 1; t < n; ++t) threads.emplace_back(worker);
  worker();
  for (std::thread& t : threads) t.join();
  if (whole_context.joinable()) whole_context.join();

  int failed = 0;
  for (const Job& job : work) {
    if (!job.error.empty()) {
      std::cerr << "rubrikon-cli convert: " << job.in << ": " << job.error << "\n";
      ++failed;
      continue;
    }
    std::cout << job.out.string() << ": " << job.stats.accents.accented << " words accented, "
              << job.stats.accents.listed << " listed in " << job.accent_list.filename().string() << ", "
              << job.stats.iat.listed << " in " << job.iat_list.filename().string() << "\n";
  }
  if (const std::size_t skipped = bases::skipped_line_count(*db); skipped > 0)
    std::cerr << "rubrikon-cli convert: " << skipped << (skipped == 1 ? " line" : " lines")
              << " of the bases passed over as wrong; rubrikon-cli check --base-dir " << db->dir() << " lists them\n";
  std::cout << work.size() - static_cast<std::size_t>(failed) << " of " << work.size() << " documents converted\n";
  return failed ? 1 : 0;
}

int convert(const Args& raw) {
  std::vector<std::string> flags = {"--omega", "--no-context", "--no-guess", "--no-stress-marks"};
  std::vector<std::string> values = {"--base-dir",     kInputOption, "--usage", "--review",
                                     "--review-share", "--out-dir",  "--jobs"};
  flags.insert(flags.end(), kPageFlags.begin(), kPageFlags.end());
  values.insert(values.end(), kPageValues.begin(), kPageValues.end());
  const auto args = parse_args(raw, flags, values);
  if (args.has("--out-dir")) return convert_many(args);
  if (args.has("--jobs")) throw UsageError{"--jobs converts several documents: with --out-dir DIR"};
  const TitleUsage usage = usage_option(args);
  if (args.positional.size() != 2) throw UsageError{"expected IN and OUT"};
  const std::string& in = args.positional[0];
  const std::string& out = args.positional[1];
  // .txt, .html, .odt and .tex are Unicode pages, .docx a Word document with
  // the RTF's characters and faces; any other name is RTF.
  const auto page = unicode::page_format_of(out);
  const bool word = has_extension(out, ".docx");
  page_options(args);
  std::error_code ec;
  if (std::filesystem::equivalent(in, out, ec))
    throw UsageError{"OUT is the input document, which convert never changes"};
  // Absolute, so that every error names the full path of its file.
  const std::shared_ptr<Database> db = open_database(args, DirSpelling::Absolute);
  if (const auto name = bases::database_file_at(*db, out); !name.empty())
    throw UsageError{"OUT is " + db->path(name) + ", a file of the database, which convert never overwrites"};

  const std::string review_path = args.value("--review");
  const std::optional<double> review_share = review_share_option(args);
  if (review_share && review_path.empty()) throw UsageError{"--review-share needs --review REVIEW.tsv"};

  WorkingText text = load_input(in, args);
  // The words as typed, for the review list.
  std::optional<WorkingText> typed;
  if (!review_path.empty()) typed = text;
  bases::TitleList title_list;
  bases::slova_init(*db, title_list, usage);

  Settings settings;
  apply_settings(args, usage, settings);
  PassContext ctx;
  ctx.database = db;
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
  // The words to check, when asked for: listed, and marked on an HTML page.
  std::vector<review::WordScore> scores, flagged;
  if (typed) {
    const auto errors = review::error_base(*db);
    const review::Model& model = review::shipped_model(errors.get());
    scores = review::score_words(text, model, errors.get());
    flagged = review::flagged(scores, model, review_share);
  }
  if (page && *page == unicode::PageFormat::Html && typed)
    write_file_atomically(out, unicode::to_html(text, std::filesystem::path(in).filename().string(),
                                                page_options(args).font, check_marks(flagged)));
  else if (page)
    write_page(text, out, *page, args, std::filesystem::path(in).filename().string());
  else if (word)
    save_docx(out, text);
  else
    save_rtf(out, text);
  std::size_t to_check = 0, words = 0;
  if (typed) {
    write_file_atomically(review_path, review::review_list(text, flagged, review::typed_words(*typed, text, flagged)));
    to_check = flagged.size();
    words = scores.size();
  }
  if (const std::size_t skipped = bases::skipped_line_count(*db); skipped > 0)
    std::cerr << "rubrikon-cli convert: " << skipped << (skipped == 1 ? " line" : " lines")
              << " of the bases passed over as wrong; rubrikon-cli check --base-dir " << db->dir() << " lists them\n";

  std::cout << "parallel letters placed: " << stats.titles.parallel_letters << "\n"
            << "titles placed: " << stats.titles.titles << "\n"
            << "words accented: " << stats.accents.accented << "\n"
            << "iat letters placed: " << stats.iat.letters << "\n"

            << "words listed in prom.txt: " << stats.accents.listed << "\n"
            << "words listed in prom2.txt: " << stats.iat.listed << "\n"
            << "words changed by context: " << stats.context.changed << "\n"
            << "words guessed: " << stats.guess.guessed << "\n";
  if (typed) std::cout << "words to check: " << to_check << " of " << words << " (in " << review_path << ")\n";
  // What reading the text made of stress marks and invisible characters, when
  // it had any.
  const auto& read = text.read_counts();
  if (read.stress_marks + read.yo > 0)
    std::cout << "stress marks read: " << read.stress_marks << " marks, " << read.yo
              << " \xD1\x91 (words accented by a mark alone: " << stats.accents.by_mark
              << ", by the base form on the mark: " << stats.accents.base_form_by_mark << ")\n";
  if (read.dropped() > 0)
    std::cout << "characters dropped: " << read.stray_marks << " stress marks after no vowel, " << read.soft_hyphens
              << " soft hyphens, " << read.zero_width_spaces << " zero-width spaces, " << read.zero_width_non_joiners
              << " zero-width non-joiners, " << read.zero_width_joiners << " zero-width joiners, "
              << read.byte_order_marks << " byte-order marks\n";
  // The bases' indexes and models are many small blocks, whose freeing one
  // by one took a tenth of a page's conversion: the image is written now, as
  // closing the database would, and the process ends without freeing them.
  db->save_image();
  static const auto* const kept_until_exit = new std::shared_ptr<Database>(db);
  (void)kept_until_exit;
  return 0;
}

const Registration convert_cmd{
    {"convert",
     "convert IN OUT | IN... --out-dir DIR [--jobs N]; [--base-dir DIR] [--omega] [--no-context] [--no-guess] "
     "[--no-stress-marks] [--usage=WHOSE] [--review REVIEW.tsv [--review-share P]] [--input=HOW] [--font FAMILY] "
     "[--drop-cap N] [--body]",
     "Run the automatic stages (breathing to the context stage) on a document\n"
     "      (RTF, Word .docx, OpenDocument .odt or plain text) and save the result by\n"
     "      OUT's extension: in Unicode Church Slavonic as .txt, .html, .odt or .tex (as\n"
     "      export writes them), as a Word document with the RTF's characters and faces\n"
     "      as .docx, else as RTF; the unplaced words go to prom.txt and prom2.txt in the\n"
     "      database directory. IN is never changed. With --out-dir, each IN is saved\n"
     "      as DIR/NAME.rtf, its unplaced words in DIR/NAME.prom.txt and NAME.prom2.txt,\n"
     "      the database read once for all of them.",
     std::string("      --base-dir DIR  the database directory (default: as rubrikon-cli --help says)\n"
                 "      --out-dir DIR   convert every IN into DIR, each as convert IN OUT would\n"
                 "      --jobs N        with --out-dir: N documents converted side by side (default 1)\n"
                 "      --omega         word-initial o as omega instead of omikron\n"
                 "      --no-context    leave out the context stage (forms chosen by the neighbours)\n"
                 "      --no-guess      leave the words no base knows unguessed (no accent, no\n"
                 "                      letters by analogy with the corpus)\n"
                 "      --no-stress-marks  stress marks typed in the text (U+0301, U+0300, \xD1\x91) only\n"
                 "                      dropped, not taken as the place of the accent\n"
                 "      --usage=WHOSE   whose usage of the titla to follow: service (the default:\n"
                 "                      the Psalter, Horologion, Octoechos, Triodion, Typikon,\n"
                 "                      Trebnik) or bible (the Bible, the Apostol and the monthly\n"
                 "                      Menaia, which spell out more: давидъ, сы́нъ for дв҃дъ, сн҃ъ);\n"
                 "                      bible reads titbible.txt and titbible2.txt instead of\n"
                 "                      titbasen.txt and titbase2.txt\n"
                 "      --review REVIEW.tsv  also write the words to check (UTF-8): after a header\n"
                 "                      line, one line per word the conversion is unsure of, in\n"
                 "                      text order: position, length (the word's place in OUT as\n"
                 "                      dump counts it), the word as typed, the reason (unplaced:\n"
                 "                      no accent line; iat: no iat line for its e; guessed; context:\n"
                 "                      the neighbours chose its form by a thin margin; homograph:\n"
                 "                      several forms, no neighbour spoke; titla; mark or rule: a\n"
                 "                      typed stress mark placed its accent; base; answered: in a\n"
                 "                      manual stage; often_wrong: held-out books show the word\n"
                 "                      written so often wrong), and the score,\n"
                 "                      0 (surely wrong) to 1, TAB-separated\n"
                 "      --review-share P  flag that share of the words (0 to 1, or 5%), the least\n"
                 "                      sure first, instead of those under the shipped threshold;\n"
                 "                      an .html OUT underlines the words to check\n") +
         kInputHelp + kPageHelp,
     convert}};

}  // namespace
}  // namespace rubrikon::cli
