// Load and save of a 10 MB RTF document with a face change every few letters.
//
// The document is Cathisma 1 repeated (or, without the corpus, generated
// Cyrillic words in the ten Irmologion faces). Every measurement runs in a
// fresh process (this program started again with --child), so that its peak
// memory (ru_maxrss) is its own and not the builder's.
//
// Targets: load and save each under 1 s on one core, peak memory under 300 MB.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"

using namespace rubrikon;

namespace {

constexpr std::size_t kTargetBytes = 10u << 20;
constexpr double kTargetSeconds = 1.0;
constexpr long kTargetPeakKb = 300L * 1024;
constexpr int kRepeats = 3;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

long peak_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// --- the child: one measurement ---------------------------------------------
int child(const std::string& what, const std::string& path, const std::string& out) {
  const long base_kb = peak_kb();
  double seconds = 0;
  if (what == "read_rtf") {
    const std::string data = read_file(path);
    const double t0 = now();
    const WorkingText text = read_rtf(data, path);
    seconds = now() - t0;
  } else if (what == "load_document") {
    const double t0 = now();
    const WorkingText text = load_document(path);
    seconds = now() - t0;
  } else if (what == "write_rtf") {
    const WorkingText text = load_document(path);
    const double t0 = now();
    const std::string data = write_rtf(text);
    seconds = now() - t0;
  } else if (what == "save_rtf") {
    const WorkingText text = load_document(path);
    const double t0 = now();
    save_rtf(out, text);
    seconds = now() - t0;
  } else {
    std::fprintf(stderr, "unknown measurement %s\n", what.c_str());
    return 2;
  }
  std::printf("%.6f %ld %ld\n", seconds, peak_kb(), base_kb);
  return 0;
}

// --- the parent: build the document, run the measurements -------------------
WorkingText corpus_text() {
  const std::string path = std::string(RUBRIKON_CORPUS_DIR) + "/cathisma1.rtf";
  if (std::filesystem::exists(path)) {
    std::printf("document: %s repeated\n", path.c_str());
    return load_document(path);
  }
  std::printf("document: generated Cyrillic words (no corpus at %s)\n", RUBRIKON_CORPUS_DIR);
  const char* faces[] = {"Irmologion",
                         "Irmologion Breathing",
                         "Irmologion Acute",
                         "Irmologion Grave",
                         "Irmologion Circumflex",
                         "Irmologion BrthAcute",
                         "Irmologion BrthGrave",
                         "Irmologion BrthCircumflex",
                         "Irmologion Erok",
                         "Irmologion SimplexTitled"};
  WorkingText t;
  std::vector<FormatId> ids;
  for (const char* f : faces) {
    CharFormat cf;
    cf.face = f;
    cf.half_points = 32;
    ids.push_back(t.formats().intern(cf));
  }
  std::mt19937 rng(7);
  using cp1251::operator""_cp;
  const std::string letters = "абвгдежзиклмнопрстуфхцчшщъыьэюя"_cp;
  for (int para = 0; para < 100; ++para) {
    for (int word = 0; word < 40; ++word) {
      const int len = 2 + static_cast<int>(rng() % 8);
      for (int i = 0; i < len; ++i) {
        const FormatId id = i % 3 == 1 ? ids[1 + rng() % 9] : ids[0];
        t.append(cp1251::to_unicode(static_cast<std::uint8_t>(letters[rng() % letters.size()])), id);
      }
      t.append(U' ', ids[0]);
    }
    t.append(U'\r', ids[0]);
    t.append(U'\n', ids[0]);
  }
  return t;
}

WorkingText repeat_to_size(const WorkingText& unit, std::size_t bytes) {
  WorkingText big;
  std::vector<FormatId> map(unit.formats().size());
  for (FormatId id = 0; id < unit.formats().size(); ++id) map[id] = big.formats().intern(unit.formats().get(id));
  auto add_copies = [&](std::size_t copies) {
    for (std::size_t c = 0; c < copies; ++c)
      for (int p = 1; p <= unit.length(); ++p) big.append(unit.unicode_at(p), map[unit.format_id_at(p)]);
  };
  // Copies share one header, so the first estimate falls a little short.
  const std::size_t unit_bytes = write_rtf(unit).size();
  add_copies(bytes / unit_bytes);
  for (std::size_t size = write_rtf(big).size(); size < bytes; size = write_rtf(big).size())
    add_copies((bytes - size) / unit_bytes + 1);
  return big;
}

struct Result {
  double best = 1e9, worst = 0;
  long peak_kb = 0, base_kb = 0;
};

Result measure(const std::string& self, const std::string& what, const std::string& in, const std::string& out) {
  Result r;
  for (int i = 0; i < kRepeats; ++i) {
    const std::string cmd = "'" + self + "' --child " + what + " '" + in + "' '" + out + "'";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot start " + cmd);
    double s = 0;
    long peak = 0, base = 0;
    const int got = std::fscanf(pipe, "%lf %ld %ld", &s, &peak, &base);
    if (pclose(pipe) != 0 || got != 3) throw std::runtime_error("measurement failed: " + cmd);
    r.best = std::min(r.best, s);
    r.worst = std::max(r.worst, s);
    r.peak_kb = std::max(r.peak_kb, peak);
    r.base_kb = base;
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc >= 4 && std::string(argv[1]) == "--child") return child(argv[2], argv[3], argc >= 5 ? argv[4] : "");

    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    char dir_template[] = "/tmp/bench_document.XXXXXX";
    if (!mkdtemp(dir_template)) throw std::runtime_error("cannot make a temporary folder");
    const std::string dir = dir_template;
    const std::string in = dir + "/big.rtf", out = dir + "/saved.rtf";

    {
      const WorkingText big = repeat_to_size(corpus_text(), kTargetBytes);
      int runs = 0;
      big.for_each_run([&runs](int, int, FormatId) { ++runs; });
      const std::string data = write_rtf(big);
      write_file_atomically(in, data);
      std::printf("size: %.1f MB of RTF, %d characters, %d runs of one format (a change every %.1f characters)\n",
                  data.size() / 1048576.0, big.length(), runs, static_cast<double>(big.length()) / runs);
    }

    std::printf("%-14s %9s %9s %11s %11s  %s\n", "measurement", "best s", "worst s", "peak MB", "start MB",
                "target (1 s, 300 MB)");
    bool all_met = true;
    for (const char* what : {"read_rtf", "load_document", "write_rtf", "save_rtf"}) {
      const Result r = measure(self, what, in, out);
      const bool met = r.best < kTargetSeconds && r.peak_kb < kTargetPeakKb;
      all_met = all_met && met;
      std::printf("%-14s %9.3f %9.3f %11.1f %11.1f  %s\n", what, r.best, r.worst, r.peak_kb / 1024.0,
                  r.base_kb / 1024.0, met ? "met" : "NOT MET");
    }
    std::printf("peak MB is the whole process: for write_rtf and save_rtf it includes the loaded text.\n");
    std::printf("%s\n", all_met ? "all targets met" : "some targets NOT met");
    std::filesystem::remove_all(dir);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_document: %s\n", e.what());
    return 1;
  }
}
