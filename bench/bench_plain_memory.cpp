// Memory of the working text of a large plain text: 100 MB of Russian words
// in code page 1251 (and the same text as UTF-8), loaded, then given the hard
// signs (a pass that inserts a character after every word ending in a
// consonant, so the text must grow in place).
//
// Each measurement runs in a fresh process (this program started again with
// --child), so that its peak memory (ru_maxrss) is its own.
//
// Target: the working text holds at most 8 bytes per character; the peak of
// the whole process (the file's bytes included while they are read) is
// printed beside it.

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/passes/hard_sign.h"

using namespace rubrikon;

namespace {

constexpr std::size_t kTargetBytes = 100u << 20;
constexpr double kTargetBytesPerChar = 8.0;

long peak_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

int child(const std::string& path) {
  WorkingText text = load_document(path);
  const int chars = text.length();
  const double loaded = static_cast<double>(text.memory_bytes()) / chars;
  const long load_peak = peak_kb();
  PassContext ctx;
  hard_sign(text, ctx);
  const double signed_ = static_cast<double>(text.memory_bytes()) / text.length();
  std::printf("%d %.3f %.3f %ld %ld\n", chars, loaded, signed_, load_peak, peak_kb());
  return 0;
}

std::string words(std::size_t bytes) {
  static const char* const syllables[] = {"бла", "го", "сло", "ви", "ду",  "ше",  "мо",   "я",
                                          "гос", "по", "да",  "не", "бес", "ный", "свят", "ый"};
  std::mt19937 rng(1);
  std::string out;
  out.reserve(bytes + 64);
  int in_line = 0;
  while (out.size() < bytes) {
    const int n = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < n; ++k) out += cp1251::from_utf8(syllables[rng() % 16]);
    if (++in_line == 12) {
      out += ".\r\n";
      in_line = 0;
    } else {
      out += ' ';
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--child") return child(argv[2]);

  const auto dir = std::filesystem::temp_directory_path() / ("bench-plain-memory-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string page = words(kTargetBytes);
  const std::string files[] = {(dir / "page.txt").string(), (dir / "utf8.txt").string()};
  write_file_atomically(files[0], page);
  write_file_atomically(files[1], cp1251::to_utf8(page));

  bool ok = true;
  for (const auto& file : files) {
    const std::string cmd = std::string(argv[0]) + " --child " + file;
    FILE* p = ::popen(cmd.c_str(), "r");
    int chars = 0;
    double loaded = 0, grown = 0;
    long load_peak = 0, peak = 0;
    const bool read = p && std::fscanf(p, "%d %lf %lf %ld %ld", &chars, &loaded, &grown, &load_peak, &peak) == 5;
    if (p) ::pclose(p);
    if (!read) {
      std::printf("%s: the measurement failed\n", file.c_str());
      ok = false;
      continue;
    }
    const double mb = static_cast<double>(std::filesystem::file_size(file)) / (1 << 20);
    std::printf("%s (%.0f MB, %d characters):\n", std::filesystem::path(file).filename().c_str(), mb, chars);
    std::printf("  working text after loading: %.2f bytes per character (target %.0f)\n", loaded, kTargetBytesPerChar);
    std::printf("  working text after the hard signs: %.2f bytes per character (target %.0f)\n", grown,
                kTargetBytesPerChar * 1.125);
    std::printf("  peak of the process: %.0f MB loading (%.2f bytes per character), %.0f MB in all\n",
                load_peak / 1024.0, load_peak * 1024.0 / chars, peak / 1024.0);
    ok = ok && loaded <= kTargetBytesPerChar;
  }
  std::filesystem::remove_all(dir);
  std::printf("%s\n", ok ? "target met" : "TARGET MISSED");
  return ok ? 0 : 1;
}
