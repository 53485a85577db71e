// The automatic stages on a 1 MB text (about 150,000 words) with full-size
// bases: an accent base of 200,000 lines, an iat base of 100,000, four letter
// bases of 20,000 lines each, 5,000 title entries and a context base of
// 128,000 lines.
//
// Prints the time of every stage (index builds included: the first look-up
// of each base builds its index) and compares the look-ups with the literal
// way of reading a base: open the file, read from its first line to the
// first match, close. That literal cost is measured on a slice of the real
// look-ups of each kind and scaled by how many look-ups of that kind the run
// made.
//
// Targets on one core in a Release build: at most 0.3 s for all automatic stages,
// and the three base-reading stages at least 4000 times faster than the
// literal scan of their look-ups. Run it pinned to one core (taskset -c N) and
// more than once on a loaded machine.
//
// `bench_convert --stages-only` runs the timed conversion alone (no literal
// scan, no second runs), for an instruction profile of the stages:
//   valgrind --tool=callgrind --collect-atstart=no
//     '--toggle-collect=rubrikon::convert_automatic*' bench_convert --stages-only
// (one command line).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/char_classes.h"
#include "rubrikon/conversion.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/working_text.h"
#include "support/typed_text.h"

using namespace rubrikon;

namespace {

// The machine's one-minute load average, or -1 where /proc does not say: the
// figures of a loaded machine vary by half and are read beside it.
double load_average() {
  double load = -1;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

constexpr double kTargetSeconds = 0.3;
constexpr double kTargetSpeedup = 4000.0;
constexpr int kWords = 150000;
constexpr int kAccentLines = 200000, kIatLines = 100000, kLetterLines = 20000, kTitleEntries = 5000;
// The context base: about as many lines as learning the whole corpus gives
// (128,000), two forms for each of the commonest words with seven neighbours
// on either side.
constexpr int kContextWords = 8000, kContextNeighbours = 7;
constexpr int kSlice = 200;  // literal look-ups timed per kind

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// --- generated data ---------------------------------------------------------

// Words of consonant-vowel syllables. No и and no word-initial vowel, so that
// the rule passes leave most words as they are and the bases keep matching
// them; the letter and title steps still change the words they match.
class Data {
 public:
  explicit Data(unsigned seed) : rng_(seed) {
    while (vocab_.size() < 260000) {
      std::string w = word();
      if (seen_.insert(w).second) vocab_.push_back(w);
    }
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  const std::vector<std::string>& vocab() const { return vocab_; }

  // A text word: frequent words often (Zipf-like), rare ones now and then.
  const std::string& text_word() {
    const double u = std::uniform_real_distribution<double>(0, 1)(rng_);
    const auto i = static_cast<std::size_t>(std::pow(static_cast<double>(vocab_.size()), u)) - 1;
    return vocab_[std::min(i, vocab_.size() - 1)];
  }

  std::string text() {
    std::string t;
    for (int i = 0; i < kWords; ++i) {
      std::string w = text_word();
      if (pick(100) == 0) w += std::to_string(pick(3000));
      if (pick(12) == 0) w[0] = static_cast<char>(cp1251::upper(static_cast<std::uint8_t>(w[0])));
      t += w;
      const int r = pick(40);
      t += r < 3 ? ", " : r == 3 ? ".\r\n" : r == 4 ? "; " : " ";
    }
    return t;
  }

  // A fragment of a vocabulary word that holds one of `letters`, with the
  // position of that letter in it; one line in ten an exception (0).
  std::string fragment_line(std::string_view letters) {
    for (;;) {
      const std::string& w = vocab_[static_cast<std::size_t>(pick(static_cast<int>(vocab_.size())))];
      if (w.size() < 4) continue;
      const int len = 4 + pick(std::min<int>(4, static_cast<int>(w.size()) - 3));
      const int from = pick(static_cast<int>(w.size()) - len + 1);
      const std::string f = w.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(len));
      const auto at = f.find_first_of(letters);
      if (at == std::string::npos) continue;
      return f + " " + (pick(10) == 0 ? "0" : std::to_string(at + 1));
    }
  }

 private:
  std::string word() {
    static const std::string cons = cp1251::from_utf8("бвгджзклмнпрстфхцчшщ");
    static const std::string vows = cp1251::from_utf8("аеоуыюя");
    std::string w;
    const int syllables = 1 + pick(3) + (pick(3) == 0);
    for (int s = 0; s < syllables; ++s) {
      w += cons[static_cast<std::size_t>(pick(static_cast<int>(cons.size())))];
      w += vows[static_cast<std::size_t>(pick(static_cast<int>(vows.size())))];
    }
    if (pick(2)) w += cons[static_cast<std::size_t>(pick(static_cast<int>(cons.size())))];
    return w;
  }

  std::mt19937 rng_;
  std::vector<std::string> vocab_;
  std::set<std::string> seen_;
};

void write_base(const std::string& path, const std::vector<std::string>& lines) { bases::rewrite_lines(path, lines); }

void make_bases(Data& d, const std::string& dir) {
  const auto& v = d.vocab();
  static const char* kTypes[] = {"Acute", "Grave", "Circumflex", "none"};
  std::vector<std::string> lines;
  for (int i = 0; i < kAccentLines; ++i) {
    std::string w = v[static_cast<std::size_t>(i) % v.size()];
    if (i % 20 == 19) w = cp1251::uc(v[static_cast<std::size_t>(d.pick(i))]);  // a duplicate in capitals
    lines.push_back(w + " " + std::to_string(1 + d.pick(static_cast<int>(w.size()))) + " " + kTypes[d.pick(4)]);
  }
  write_base(dir + "udbasen.txt", lines);

  lines.clear();
  const char kE = '\xE5';
  for (std::size_t i = 0; lines.size() < static_cast<std::size_t>(kIatLines) && i < v.size(); ++i) {
    const auto at = v[i].find(kE);
    if (at == std::string::npos) continue;
    std::string w = v[i];
    lines.push_back(w + " " + std::to_string(at + 1));
    w[at] = '\xFD';
    lines.push_back(w + " 0");
  }
  write_base(dir + "iatbasen.txt", lines);

  const std::pair<const char*, std::string> letter_bases[] = {
      {"fbasen.txt", "\xF4"}, {"vbasen.txt", "\xE2"}, {"wbasen.txt", "\xEE"}, {"sbasen.txt", "\xE7"}};
  for (const auto& [name, letters] : letter_bases) {
    lines.clear();
    for (int i = 0; i < kLetterLines; ++i) lines.push_back(d.fragment_line(letters));
    write_base(dir + name, lines);
  }

  // Title entries: stems of 5 to 7 letters matched anywhere, whole words, and ОТ.
  const std::string face = "Irmologion SimplexTitled";
  lines.clear();
  for (int i = 0; i < kTitleEntries * 4 / 5; ++i) {
    const std::string& w = v[static_cast<std::size_t>(d.pick(static_cast<int>(v.size())))];
    const std::string stem = w.substr(0, std::min<std::size_t>(w.size(), 5 + static_cast<std::size_t>(d.pick(3))));
    lines.push_back(stem + " " + stem.substr(0, 1) + stem.substr(stem.size() - 1) + " 2 " + face);
  }
  write_base(dir + "titbasen.txt", lines);
  lines.clear();
  lines.push_back("\xEE\xF2 t 1 Irmologion");  // от
  for (int i = 1; i < kTitleEntries / 5; ++i) {
    const std::string& w = v[static_cast<std::size_t>(d.pick(2000))];
    lines.push_back(w + " " + w.substr(0, 2) + " 2 " + face);
  }
  write_base(dir + "titbase2.txt", lines);

  lines.clear();
  for (int i = 0; i < kContextWords; ++i) {
    const std::string& w = v[static_cast<std::size_t>(i)];
    // Every word starts with a consonant and a vowel: the forms differ in the
    // accent on that vowel.
    const std::string forms[] = {w.substr(0, 2) + "'" + w.substr(2), w.substr(0, 2) + "`" + w.substr(2)};
    lines.push_back(w + " " + forms[0] + " " + std::to_string(10 + d.pick(100)));
    lines.push_back(w + " " + forms[1] + " " + std::to_string(10 + d.pick(100)));
    for (int k = 0; k < kContextNeighbours; ++k) {
      const std::string& nb = v[static_cast<std::size_t>(d.pick(kContextWords))];
      lines.push_back(w + " " + forms[d.pick(2)] + " " + std::to_string(1 + d.pick(20)) + " after " + nb);
      lines.push_back(w + " " + forms[d.pick(2)] + " " + std::to_string(1 + d.pick(20)) + " before " + nb);
    }
  }
  write_base(dir + "ctxbasen.txt", lines);
}

// --- the literal way of reading a base ----------------------------------------

// Reads `path` from its first line until `matches` accepts a line, the way a
// text file is read: lines end at CR, one LF after it is dropped, 0x1A ends.
template <class Match>
void literal_scan(const std::string& path, Match&& matches) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
  char buf[1 << 16];
  std::string line;
  bool skip_lf = false, done = false;
  std::size_t n;
  while (!done && (n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    for (std::size_t i = 0; i < n && !done; ++i) {
      const char c = buf[i];
      if (skip_lf) {
        skip_lf = false;
        if (c == '\n') continue;
      }
      if (c == '\x1A') {
        done = true;
      } else if (c == '\r') {
        done = matches(line);
        line.clear();
        skip_lf = true;
      } else {
        line.push_back(c);
      }
    }
  }
  if (!done && !line.empty()) matches(line);
  std::fclose(f);
}

// Whole-word key look-up (accent and iat bases).
void literal_key(const std::string& path, const std::string& word) {
  const std::string key = cp1251::uc(word);
  literal_scan(path, [&](const std::string& line) {
    const auto sp = line.find(' ');
    return sp != std::string::npos && sp > 0 && cp1251::uc(std::string_view(line).substr(0, sp)) == key;
  });
}

// Fragment look-up (letter bases).
void literal_fragment(const std::string& path, const std::string& word) {
  const std::string upper = cp1251::uc(word);
  literal_scan(path, [&](const std::string& line) {
    const auto sp = line.find(' ');
    return sp != std::string::npos && sp > 0 &&
           upper.find(cp1251::uc(std::string_view(line).substr(0, sp))) != std::string::npos;
  });
}

bool is_letter(std::uint8_t b) { return is_vowel(b) || is_consonant(b); }
bool is_title_word_char(std::uint8_t b) { return is_letter(b) || is_digit(b) || b == 0xFA; }

template <class Pred>
std::vector<std::string> words_of(const std::string& text, Pred&& in_word) {
  std::vector<std::string> out;
  std::string w;
  for (char c : text) {
    if (in_word(static_cast<std::uint8_t>(c))) {
      w.push_back(c);
    } else if (!w.empty()) {
      out.push_back(w);
      w.clear();
    }
  }
  if (!w.empty()) out.push_back(w);
  return out;
}

// Seconds per literal look-up, averaged over a slice of `words`.
template <class Lookup>
double per_lookup(const std::vector<std::string>& words, Lookup&& lookup) {
  if (words.empty()) return 0;
  const std::size_t step = std::max<std::size_t>(1, words.size() / kSlice);
  int done = 0;
  const double t0 = now();
  for (std::size_t i = 0; i < words.size() && done < kSlice; i += step, ++done) lookup(words[i]);
  return (now() - t0) / done;
}

}  // namespace

int main(int argc, char** argv) {
  const bool stages_only = argc > 1 && std::string_view(argv[1]) == "--stages-only";
  const double load_at_start = load_average();
  char tmpl[] = "/tmp/rubrikon-bench-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = std::string(tmpl) + "/";

  Data data(2024);
  make_bases(data, dir);
  const std::string bytes = data.text();
  WorkingText text = bench::plain_document(bytes);

  bases::TitleList titles;
  const auto database = Database::open(dir);
  bases::slova_init(*database, titles);

  Settings settings;
  PassContext ctx;
  ctx.database = database;
  ctx.settings = &settings;

  // The words each base-reading stage meets, taken when the stage begins.
  std::vector<std::string> title_words, accent_words;
  std::vector<double> seconds(automatic_stages().size(), 0);
  double stage_start = 0;
  ConversionStats stats;
  const double t0 = now();
  convert_automatic(text, ctx, titles, &stats, [&](const StageInfo& s, StageEvent e) {
    if (e == StageEvent::Begin) {
      // The counting is no part of the stage: the clock starts after it.
      if (s.id == StageId::titles) title_words = words_of(text.text(), is_title_word_char);
      if (s.id == StageId::accents_auto) accent_words = words_of(text.text(), is_letter);
      stage_start = now();
    } else {
      seconds[static_cast<std::size_t>(s.number - 1)] = now() - stage_start;
    }
  });
  const double wall = now() - t0;
  // The eight stages of the target are the chain's first eight; the context
  // stage that follows them is timed and shown on its own line.
  double total = 0, context_seconds = 0;
  for (const auto& s : automatic_stages())
    (s.id == StageId::context ? context_seconds : total) += seconds[static_cast<std::size_t>(s.number - 1)];

  std::printf(
      "text: %d bytes, %zu words; accent base %d lines, iat base %d, letter bases %d each, "
      "%zu title entries\n",
      static_cast<int>(bytes.size()), accent_words.size(), kAccentLines, kIatLines, kLetterLines,
      titles.entries.size());
  for (const auto& s : automatic_stages()) {
    const std::string_view name = s.status.empty() ? s.caption : s.status;
    std::printf("  stage %d %-32.*s %8.3f s\n", s.number, static_cast<int>(name.size()), name.data(),
                seconds[static_cast<std::size_t>(s.number - 1)]);
  }
  std::printf(
      "all eight stages: %.3f s (target at most %.1f s); with the context stage %.3f s "
      "(wall clock with word counting %.3f s)\n",
      total, kTargetSeconds, total + context_seconds, wall);
  std::printf(
      "placed: %d parallel letters, %d titles, %d accents, %d iat letters; listed %d + %d words; "
      "context base %d lines: %d words decided, %d changed\n",
      stats.titles.parallel_letters, stats.titles.titles, stats.accents.accented, stats.iat.letters,
      stats.accents.listed, stats.iat.listed, kContextWords * (2 + 2 * kContextNeighbours), stats.context.decided,
      stats.context.changed);
  if (stages_only) {
    std::filesystem::remove_all(tmpl);
    return 0;
  }

  // Look-ups the run made, by kind: one accent look-up per word, one iat
  // look-up per word plus one per iat letter placed, and at least one
  // letter-base look-up per word holding a trigger letter of that base.
  const std::pair<const char*, std::string> letter_bases[] = {{"fbasen.txt", "\xF4\xD4"},
                                                              {"vbasen.txt", "\xE2\xC2\xE8\xC8"},
                                                              {"wbasen.txt", "\xEE\xCE\x6F\x4F"},
                                                              {"sbasen.txt", "\xE7\xC7"}};
  double literal = 0;
  const double accent_each =
      per_lookup(accent_words, [&](const std::string& w) { literal_key(dir + "udbasen.txt", w); });
  const double iat_each = per_lookup(accent_words, [&](const std::string& w) { literal_key(dir + "iatbasen.txt", w); });
  literal += accent_each * static_cast<double>(accent_words.size());
  literal += iat_each * static_cast<double>(accent_words.size() + static_cast<std::size_t>(stats.iat.letters));
  std::printf("literal scan, per look-up: accent %.2f ms, iat %.2f ms", accent_each * 1e3, iat_each * 1e3);
  for (const auto& [name, triggers] : letter_bases) {
    std::vector<std::string> with;
    for (const auto& w : title_words)
      if (w.find_first_of(triggers) != std::string::npos) with.push_back(w);
    const double each = per_lookup(with, [&](const std::string& w) { literal_fragment(dir + name, w); });
    literal += each * static_cast<double>(with.size());
    std::printf(", %c %.2f ms (%zu words)", name[0], each * 1e3, with.size());
  }
  std::printf("\n");
  const double lookup_stages = seconds[2] + seconds[6] + seconds[7];
  std::printf("literal scan of the bases, scaled from %d look-ups per kind: %.1f s for the look-ups alone\n", kSlice,
              literal);
  std::printf("indexed: %.3f s for the three base-reading stages whole: %.0f times faster (target %.0f)\n",
              lookup_stages, literal / lookup_stages, kTargetSpeedup);

  // The same text typed with stress marks: a flag on the first vowel of every
  // word of two vowels or more, so that most words take the marks' path
  // (every accent line of the word, the type from what follows). Both runs
  // find the indexes built; the difference is what the marks add to a run.
  auto warm_run = [&](bool marks) {
    WorkingText t = bench::plain_document(bytes);
    int flagged = 0;
    if (marks)
      for (int p = 1, vowels = 0, first = 0; p <= t.length(); ++p) {
        if (!is_letter(t.at(p))) {
          vowels = first = 0;
          continue;
        }
        if (!is_vowel(t.at(p))) continue;
        if (++vowels == 1) first = p;
        if (vowels == 2) t.set_stress_mark(first, true), ++flagged;
      }
    const double start = now();
    convert_automatic(t, ctx, titles);
    return std::pair{now() - start, flagged};
  };
  double plain_best = 1e9, marked_best = 1e9;
  int flagged = 0;
  for (int round = 0; round < 3; ++round) {
    plain_best = std::min(plain_best, warm_run(false).first);
    const auto [seconds_marked, n] = warm_run(true);
    marked_best = std::min(marked_best, seconds_marked);
    flagged = n;
  }
  const double with_marks = total + std::max(0.0, marked_best - plain_best);
  std::printf(
      "typed with stress marks (%d words flagged): %+.3f s against the unmarked text, both with the "
      "indexes built (best of 3): all eight stages about %.3f s (target at most %.1f s)\n",
      flagged, marked_best - plain_best, with_marks, kTargetSeconds);

  std::printf("load average (1 minute) %.2f at the start, %.2f at the end, %ld processors online\n", load_at_start,
              load_average(), ::sysconf(_SC_NPROCESSORS_ONLN));

  const bool ok = total <= kTargetSeconds && with_marks <= kTargetSeconds && literal / lookup_stages >= kTargetSpeedup;
  std::printf("%s\n", ok ? "targets met" : "TARGETS MISSED");

  std::filesystem::remove_all(tmpl);
  return ok ? 0 : 1;
}
