/*
 * Checks that a signal which ends the program takes the file guarded by a RemovedOnSignal with it,
 * and that the file stays once the guard is out of scope. The signal has to kill a process, so
 * each case installs the cleanup and raises it in a forked child. The parent then compares how the
 * child died and whether the path still exists.
 */
#include "rubrikon/signal_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/child_process.h"

namespace rubrikon {
namespace {

namespace fs = std::filesystem;

struct SignalCase {
  const char* name;
  int sig;
  // When the signal comes: while the file is being made (before it is named),
  // while it is named, or after it was let go.
  enum When { WhileMaking, WhileNamed, AfterLetGo } when;
  bool file_left;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalCleanup : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalCleanup, RemovesTheNamedFilesAndEndsTheProgramByTheSignal) {
  const SignalCase c = GetParam();
  const fs::path dir = fs::path(::testing::TempDir()) / ("rubrikon-signal-" + std::to_string(::getpid()) + c.name);
  // A file left at this path by an earlier run would make the O_EXCL open below fail, and the case
  // would never reach its signal.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "scratch").string();

  const auto child = test::run_in_child([&](int& code) -> std::string {
    install_signal_cleanup();
    {
      const RemovedOnSignal named(path, [&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return false;
        ::close(fd);
        // Raised before the callback returns true: the file is already on disk, but the guard has
        // not yet heard that it was made.
        if (c.when == SignalCase::WhileMaking) ::raise(c.sig);
        return true;
      });
      if (c.when == SignalCase::WhileNamed) ::raise(c.sig);
    }
    if (c.when == SignalCase::AfterLetGo) ::raise(c.sig);
    // Reached only when no signal ended the child. It then exits normally, child.signal stays 0,
    // and the text below is printed with the failed check.
    code = 1;
    return "the signal did not end the program";
  });

  EXPECT_EQ(child.signal, c.sig) << child.report;
  EXPECT_EQ(fs::exists(path), c.file_left);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, SignalCleanup,
                         ::testing::Values(SignalCase{"term_while_making", SIGTERM, SignalCase::WhileMaking, false},
                                           SignalCase{"hup_while_making", SIGHUP, SignalCase::WhileMaking, false},
                                           SignalCase{"term_while_named", SIGTERM, SignalCase::WhileNamed, false},
                                           SignalCase{"hup_while_named", SIGHUP, SignalCase::WhileNamed, false},
                                           SignalCase{"term_after_let_go", SIGTERM, SignalCase::AfterLetGo, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rubrikon
