// Many documents in one process: the 28 books of the learning corpus, each
// typed in modern letters and cut at 256 KB, converted by
// `rubrikon-cli convert IN... --out-dir DIR` with --jobs 1 and with
// --jobs 15, the shipped database read once by each run (its compiled image
// made beforehand). The outputs of the two runs are compared byte for byte:
// each document, and its lists of unplaced words.
//
// Target: --jobs 15 at least 12 times faster than --jobs 1, the outputs the
// same. The machine's load at the start is printed with the figures: the
// speed-up cannot exceed the cores free.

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

#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "support/cli_runs.h"
#include "support/learning_books.h"
#include "support/typed_text.h"

extern char** environ;

using namespace rubrikon;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDocBytes = 256 * 1024;
constexpr int kManyJobs = 15;
constexpr double kTargetSpeedUp = 12;

double run_seconds(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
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
    std::fprintf(stderr, "rubrikon-cli %s failed\n", args[1].c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cli = argc > 1 ? argv[1] : RUBRIKON_CLI;
  const fs::path corpus = fs::path(RUBRIKON_CORPUS_DIR) / "learning";
  if (!fs::is_directory(corpus)) {
    std::printf("learning corpus not found: %s\n", corpus.c_str());
    return 0;
  }
  char tmpl[] = "/tmp/rubrikon-bench-jobs-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path work = tmpl;
  const fs::path db = work / "base", docs = work / "docs";
  fs::create_directory(db);
  fs::create_directory(docs);
  rubrikon::bench::copy_settled_database(fs::path(RUBRIKON_SOURCE_DIR), db);

  std::vector<std::string> inputs;
  std::uintmax_t bytes = 0;
  for (const fs::path& book : bench::learning_books(corpus)) {
    std::string typed;
    bench::append_typed(load_document(book.string()), typed, kDocBytes);
    typed.resize(std::min(typed.size(), kDocBytes));
    std::string name = book.filename().string();
    name = name.substr(0, name.find('.'));
    const fs::path doc = docs / (name + ".txt");
    write_file_atomically(doc.string(), cp1251::to_utf8(typed));
    inputs.push_back(doc.string());
    bytes += fs::file_size(doc);
  }
  std::printf("load average at the start: %s (%u cores)\n", rubrikon::bench::load_average().c_str(),
              static_cast<unsigned>(sysconf(_SC_NPROCESSORS_ONLN)));
  std::printf("%zu documents, %.1f MB in all (UTF-8)\n", inputs.size(), static_cast<double>(bytes) / 1e6);

  const auto run = [&](int jobs, const fs::path& out) {
    fs::create_directory(out);
    std::vector<std::string> args = {cli, "convert"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    for (const std::string& a :
         std::vector<std::string>{"--out-dir", out.string(), "--jobs", std::to_string(jobs), "--base-dir", db.string()})
      args.push_back(a);
    return run_seconds(args);
  };
  run(1, work / "warm");  // the compiled image of the bases is made
  const double one = run(1, work / "one");
  const double many = run(kManyJobs, work / "many");

  std::size_t files = 0, differ = 0;
  for (const auto& e : fs::directory_iterator(work / "one")) {
    ++files;
    const fs::path other = work / "many" / e.path().filename();
    if (!fs::exists(other) || read_file(e.path().string()) != read_file(other.string())) {
      ++differ;
      std::printf("differs: %s\n", e.path().filename().c_str());
    }
  }
  std::printf("%-12s %10s\n", "", "seconds");
  std::printf("%-12s %10.2f\n", "--jobs 1", one);
  std::printf("%-12s %10.2f\n", ("--jobs " + std::to_string(kManyJobs)).c_str(), many);
  std::printf("speed-up: %.1f times; outputs compared: %zu files, %zu differ\n", one / many, files, differ);
  std::printf("target: at least %.0f times, outputs the same: %s\n", kTargetSpeedUp,
              one / many >= kTargetSpeedUp && differ == 0 ? "met" : "MISSED");
  fs::remove_all(work);
  return differ == 0 ? 0 : 1;
}
