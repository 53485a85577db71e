// Times "Sort bases" and "Link bases" on bases of 1,000,000 lines (a third of
// them duplicates of earlier lines, in mixed case), each variant, pinned to
// one core; then the literal quadratic algorithms on a 20,000-line slice
// beside the fast routines on the same slice, and the ratio. Target: under
// 2 s for each command and variant at full size.

#include <sched.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "../tests/core/maintenance/quadratic_reference.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/file_io.h"
#include "rubrikon/maintenance/link_bases.h"
#include "rubrikon/maintenance/sort_bases.h"

using namespace rubrikon;
using namespace rubrikon::maintenance;

namespace {

constexpr std::size_t kLines = 1'000'000;
constexpr std::size_t kSlice = 20'000;
constexpr double kTargetSeconds = 2.0;
constexpr int kRuns = 3;

// Line number `id` of an endless accent base, in a random letter case.
std::string entry(std::size_t id, std::mt19937& rng) {
  static const char* const types[] = {"Acute", "Grave", "Circumflex", "none"};
  std::string s =
      cp1251::from_utf8("слово") + std::to_string(id) + " " + std::to_string(1 + id % 5) + " " + types[id % 4];
  for (char& c : s)
    if (rng() % 4 == 0) c = static_cast<char>(cp1251::upper(static_cast<std::uint8_t>(c)));
  return s;
}

// `lines` lines from ids first_id.. ; every third line repeats an earlier id
// of this base, in its own random case.
std::string make_base(std::size_t first_id, std::size_t lines, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out;
  out.reserve(lines * 28);
  std::size_t next = first_id;
  for (std::size_t i = 0; i < lines; ++i) {
    const bool dup = i % 3 == 2;
    const std::size_t id = dup ? first_id + rng() % (next - first_id) : next++;
    out += entry(id, rng);
    out += "\r\n";
  }
  return out;
}

double seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Best of kRuns, each on a fresh copy of the files that `prepare` writes.
double best_of(const std::function<void()>& prepare, const std::function<void()>& run) {
  double best = 1e300;
  for (int i = 0; i < kRuns; ++i) {
    prepare();
    best = std::min(best, seconds(run));
  }
  return best;
}

std::string slice(const std::string& base, std::size_t lines) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines && at != std::string::npos; ++i) at = base.find("\r\n", at) + 2;
  return base.substr(0, at);
}

}  // namespace

int main() {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);

  std::string tmpl = (std::filesystem::temp_directory_path() / "rubrikon-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const std::string dir = tmpl + "/", other = tmpl + "/other/";
  std::filesystem::create_directory(other);

  // The source shares a third of its ids with the base; the two also differ in case.
  const std::string base = make_base(0, kLines, 1);
  const std::string source = make_base(kLines * 2 / 3 * 2 / 3, kLines, 2);
  std::printf("bases: %zu lines each, %.1f MB and %.1f MB\n", kLines, base.size() / 1e6, source.size() / 1e6);

  auto put = [&](const std::string& b, const std::string& s) {
    return [&, b, s] {
      write_file_atomically(dir + "udbasen.txt", b);
      write_file_atomically(other + "udbasen.txt", s);
    };
  };
  const Variant variants[] = {Variant::Plain, Variant::Cached};
  const char* names[] = {"plain", "cached"};

  bool met = true;
  std::printf("\n%-8s %-7s %10s\n", "command", "variant", "seconds");
  for (int v = 0; v < 2; ++v) {
    std::size_t deleted = 0, added = 0;
    const double sort_s =
        best_of(put(base, source), [&] { deleted = opt_base(dir + "udbasen", CompareCase::IgnoreCase, variants[v]); });
    const double link_s =
        best_of(put(base, source), [&] { added = link_base(other, Database(dir), "udbasen.txt", variants[v]); });
    std::printf("%-8s %-7s %10.3f   (%zu lines deleted)\n", "sort", names[v], sort_s, deleted);
    std::printf("%-8s %-7s %10.3f   (%zu lines added)\n", "link", names[v], link_s, added);
    met = met && sort_s < kTargetSeconds && link_s < kTargetSeconds;
  }
  std::printf("target: under %.1f s each: %s\n", kTargetSeconds, met ? "met" : "NOT met");

  // --- the literal algorithms on a slice ---------------------------------------
  const std::string small_base = slice(base, kSlice), small_source = slice(source, kSlice);
  std::printf("\n%zu-line slice   %10s %12s %10s\n", kSlice, "fast s", "literal s", "ratio");
  for (int v = 0; v < 2; ++v) {
    const double fast_sort = best_of(put(small_base, small_source),
                                     [&] { opt_base(dir + "udbasen", CompareCase::IgnoreCase, variants[v]); });
    put(small_base, small_source)();
    reference::LiteralCache cache;
    const double slow_sort = seconds([&] {
      if (variants[v] == Variant::Plain)
        reference::plain_sort(dir + "udbasen");
      else
        reference::cached_sort(cache, dir + "udbasen");
    });
    const double fast_link =
        best_of(put(small_base, small_source), [&] { link_base(other, Database(dir), "udbasen.txt", variants[v]); });
    put(small_base, small_source)();
    const double slow_link = seconds([&] {
      if (variants[v] == Variant::Plain)
        reference::plain_link(other + "udbasen.txt", dir + "udbasen.txt");
      else
        reference::cached_link(cache, other + "udbasen.txt", dir + "udbasen.txt");
    });
    std::printf("sort %-7s      %10.4f %12.3f %9.0fx\n", names[v], fast_sort, slow_sort, slow_sort / fast_sort);
    std::printf("link %-7s      %10.4f %12.3f %9.0fx\n", names[v], fast_link, slow_link, slow_link / fast_link);
  }
  std::printf(
      "(the literal algorithms grow with the square of the length: at %zu lines,\n"
      " about %.0fx their slice time)\n",
      kLines, double(kLines / kSlice) * double(kLines / kSlice));

  std::filesystem::remove_all(tmpl);
  return 0;
}
