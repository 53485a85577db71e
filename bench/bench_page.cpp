// A page with the shipped database, as a user converts it: the whole process
// of `rubrikon-cli convert` on data/sample/sample.txt (2 KB), the first time
// in a database directory (no compiled image yet: the bases are read from
// their text and the image is written) and then once the image exists,
// beside `rubrikon-cli copy` of the same file, the cost of a process that
// reads and writes the document and nothing else.
//
// Targets: with the image at most 25 ms and at most 8 times copy; the first
// run at most 0.3 s. Each figure is the median of its runs (the least in
// brackets); the machine's load at the start is printed with them.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/cli_runs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kPageTargetMs = 25;
constexpr double kTimesCopy = 8;
constexpr double kFirstTargetMs = 300;

double run_ms(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::perror("posix_spawn");
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const auto t1 = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "failed: %s\n", args[1].c_str());
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

struct Figure {
  double median = 0, least = 0;
};
Figure figure(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front()};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cli = argc > 1 ? argv[1] : RUBRIKON_CLI;
  const fs::path source = RUBRIKON_SOURCE_DIR;
  char tmpl[] = "/tmp/rubrikon-bench-page-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path work = tmpl;
  const fs::path db = work / "base";
  fs::create_directory(db);
  rubrikon::bench::copy_settled_database(source, db);
  const std::string page = (source / "data" / "sample" / "sample.txt").string();
  const std::string out = (work / "out.rtf").string();
  const std::string image = (db / ".rubrikon.image").string();
  const std::vector<std::string> convert = {cli, "convert", page, out, "--base-dir", db.string()};
  const std::vector<std::string> copy = {cli, "copy", page, out};
  std::printf("load average at the start: %s (%u cores)\n", rubrikon::bench::load_average().c_str(),
              static_cast<unsigned>(sysconf(_SC_NPROCESSORS_ONLN)));
  std::printf("page: %s, %ju bytes; database: data/base\n", page.c_str(),
              static_cast<std::uintmax_t>(fs::file_size(page)));

  constexpr int kFirst = 5, kRuns = 21;
  std::vector<double> first, with_image, copies;
  for (int i = 0; i < kFirst; ++i) {
    fs::remove(image);
    first.push_back(run_ms(convert));
  }
  if (!fs::exists(image)) std::printf("no compiled image was written beside the bases\n");
  for (int i = 0; i < 3; ++i) run_ms(convert);  // the caches of the file system warm
  for (int i = 0; i < kRuns; ++i) {
    with_image.push_back(run_ms(convert));
    copies.push_back(run_ms(copy));
  }
  const Figure f = figure(first), p = figure(with_image), c = figure(copies);
  std::printf("%-34s %10s %10s\n", "", "median ms", "least ms");
  std::printf("%-34s %10.1f %10.1f\n", "convert, first run (no image)", f.median, f.least);
  std::printf("%-34s %10.1f %10.1f\n", "convert, once the image exists", p.median, p.least);
  std::printf("%-34s %10.1f %10.1f\n", "copy", c.median, c.least);
  std::printf("convert / copy: %.1f times\n", p.median / c.median);
  const bool page_met = p.median <= kPageTargetMs && p.median <= kTimesCopy * c.median;
  std::printf("target: at most %.0f ms and at most %.0f times copy: %s\n", kPageTargetMs, kTimesCopy,
              page_met ? "met" : "MISSED");
  std::printf("target: the first run at most %.0f ms: %s\n", kFirstTargetMs,
              f.median <= kFirstTargetMs ? "met" : "MISSED");
  fs::remove_all(work);
  return 0;
}
