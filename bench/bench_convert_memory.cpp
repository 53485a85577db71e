// Peak memory of a whole conversion against the size of the text: 10 MB and
// 100 MB of Church Slavonic from the learning corpus as a person types it
// (every book in name order, again from the first once all are used), each
// converted by `rubrikon-cli convert IN OUT.rtf` with the shipped database,
// its compiled image made beforehand. The peak resident size of the process
// (ru_maxrss of the child) is divided by the input's bytes.
//
// Target: at most 16 bytes per input byte at both sizes. The machine's load
// at the start is printed with the figures. The inputs are written to a
// temporary folder and removed.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "support/cli_runs.h"
#include "support/learning_books.h"
#include "support/typed_text.h"

extern char** environ;

using namespace rubrikon;

namespace {

namespace fs = std::filesystem;

constexpr double kTargetBytesPerByte = 16;

struct Run {
  bool ok = false;
  double seconds = 0;
  long peak_kb = 0;
};

Run run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  Run r;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::perror("posix_spawn");
    return r;
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  posix_spawn_file_actions_destroy(&actions);
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  r.peak_kb = usage.ru_maxrss;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cli = argc > 1 ? argv[1] : RUBRIKON_CLI;
  const fs::path corpus = fs::path(RUBRIKON_CORPUS_DIR) / "learning";
  if (!fs::is_directory(corpus)) {
    std::printf("learning corpus not found: %s (nothing measured)\n", corpus.c_str());
    return 0;
  }
  const fs::path source = RUBRIKON_SOURCE_DIR;
  char tmpl[] = "/tmp/rubrikon-bench-memory-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path work = tmpl;
  const fs::path db = work / "base";
  fs::create_directory(db);
  rubrikon::bench::copy_settled_database(source, db);

  // The corpus typed once; the larger inputs repeat it.
  std::string typed;
  for (const auto& b : bench::learning_books(corpus)) {
    bench::append_typed(load_document(b.string()), typed, std::string::npos);
    typed += "\r\n";
  }
  std::printf("load average at the start: %s (%u cores)\n", rubrikon::bench::load_average().c_str(),
              static_cast<unsigned>(sysconf(_SC_NPROCESSORS_ONLN)));
  std::printf("the learning corpus typed: %.1f MB; database: data/base\n", typed.size() / 1048576.0);

  const std::string out = (work / "out.rtf").string();
  {
    // The compiled image, made by a first small conversion.
    const std::string small = (work / "small.txt").string();
    write_file_atomically(small, typed.substr(0, 4096));
    if (!run({cli, "convert", small, out, "--base-dir", db.string()}).ok) {
      std::printf("the first conversion failed\n");
      fs::remove_all(work);
      return 1;
    }
  }

  bool met = true;
  for (const std::size_t mb : {10, 100}) {
    const std::size_t bytes = mb << 20;
    std::string input;
    input.reserve(bytes);
    while (input.size() < bytes) input.append(typed, 0, std::min(typed.size(), bytes - input.size()));
    const std::string in = (work / "in.txt").string();
    write_file_atomically(in, input);
    input = {};
    const Run r = run({cli, "convert", in, out, "--base-dir", db.string()});
    fs::remove(in);
    if (!r.ok) {
      std::printf("%zu MB: the conversion failed\n", mb);
      met = false;
      continue;
    }
    const double per_byte = static_cast<double>(r.peak_kb) * 1024.0 / static_cast<double>(bytes);
    std::printf("%3zu MB: %.1f s, peak %.0f MB, %.2f bytes per input byte (target %.0f)\n", mb, r.seconds,
                r.peak_kb / 1024.0, per_byte, kTargetBytesPerByte);
    met = met && per_byte <= kTargetBytesPerByte;
  }
  fs::remove_all(work);
  std::printf("target: %s\n", met ? "met" : "MISSED");
  return met ? 0 : 1;
}
