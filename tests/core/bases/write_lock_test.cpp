#include "rubrikon/bases/write_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/support/fixtures.h"
#include "rubrikon/error.h"

using namespace rubrikon;
using namespace std::chrono_literals;

namespace {

// The process-wide way of waiting for one test, put back afterwards; the
// notices are collected.
class Waiting {
 public:
  explicit Waiting(std::chrono::milliseconds timeout, std::function<void()> on_notice = {})
      : saved_(bases::lock_waiting()) {
    bases::LockWaiting w;
    w.timeout = timeout;
    w.notice = [this, on_notice](const std::string& n) {
      notices.push_back(n);
      if (on_notice) on_notice();
    };
    bases::set_lock_waiting(w);
  }
  ~Waiting() { bases::set_lock_waiting(saved_); }
  std::vector<std::string> notices;

 private:
  bases::LockWaiting saved_;
};

// Another process holding the lock of `dir` until release() is called.
class OtherHolder {
 public:
  explicit OtherHolder(const std::string& dir) {
    int held[2], go[2];
    if (::pipe(held) != 0 || ::pipe(go) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(held[0]);
      ::close(go[1]);
      {
        const bases::WriteLock lock(dir, "sort");
        char c = 'h';
        if (::write(held[1], &c, 1) != 1) ::_exit(2);
        if (::read(go[0], &c, 1) < 0) ::_exit(2);  // end of file when the parent lets go
      }
      ::_exit(0);
    }
    ::close(held[1]);
    ::close(go[0]);
    go_ = go[1];
    char c;
    if (::read(held[0], &c, 1) != 1) throw std::runtime_error("the holder never took the lock");
    ::close(held[0]);
  }
  ~OtherHolder() { release(); }
  void release() {
    if (go_ < 0) return;
    ::close(go_);
    go_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_t pid() const { return pid_; }
  int exit_code() const { return exit_code_; }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  int exit_code_ = -1;
};

}  // namespace

TEST(WriteLock, AnotherProcessHoldingItMakesAWriterGiveUpWithAClearMessage) {
  test::TempDir db;
  OtherHolder other(db.path());
  Waiting waiting(300ms);
  const Error e = test::error_from([&] { bases::WriteLock lock(db.path(), "link"); });
  EXPECT_EQ(e.path(), db.file(bases::kLockFileName));
  EXPECT_EQ(e.message(), "the database is being changed by process " + std::to_string(other.pid()) +
                             ", sort; gave up waiting after 0.3 s");
  ASSERT_EQ(waiting.notices.size(), 1u);
  EXPECT_EQ(waiting.notices[0], "waiting for " + std::filesystem::canonical(db.path()).string() + ": process " +
                                    std::to_string(other.pid()) + ", sort is changing the database");
  other.release();
  EXPECT_EQ(other.exit_code(), 0);
}

TEST(WriteLock, AWaitingWriterGoesOnOnceTheOtherProcessIsDone) {
  test::TempDir db;
  OtherHolder other(db.path());
  // The holder is let go only once the writer has said that it waits, so the
  // writer is sure to have met the lock taken.
  Waiting waiting(60s, [&] { other.release(); });
  {
    const bases::WriteLock lock(db.path(), "add to base");
    EXPECT_EQ(waiting.notices.size(), 1u);
    EXPECT_TRUE(db.exists(bases::kLockFileName));
  }
  EXPECT_EQ(other.exit_code(), 0);
  EXPECT_FALSE(db.exists(bases::kLockFileName)) << "the lock file is removed by its last holder";
}

TEST(WriteLock, ThreadsOfOneProcessExcludeEachOtherAndOneThreadMayTakeItAgain) {
  test::TempDir db;
  std::mutex m;
  std::condition_variable cv;
  bool held = false, release = false;
  std::thread holder([&] {
    const bases::WriteLock lock(db.path(), "sort");
    std::unique_lock<std::mutex> g(m);
    held = true;
    cv.notify_all();
    cv.wait(g, [&] { return release; });
  });
  {
    std::unique_lock<std::mutex> g(m);
    cv.wait(g, [&] { return held; });
  }
  Waiting waiting(60s, [&] {
    std::lock_guard<std::mutex> g(m);
    release = true;
    cv.notify_all();
  });
  {
    const bases::WriteLock lock(db.path(), "grab");
    // Taken again by its holder: no wait (a wait would have given a notice
    // and, with the holder being this very thread, no end).
    const bases::WriteLock again(db.path() + "/", "sort");
    ASSERT_EQ(waiting.notices.size(), 1u);
    EXPECT_NE(waiting.notices[0].find("another writer of this program"), std::string::npos);
  }
  holder.join();
  EXPECT_FALSE(db.exists(bases::kLockFileName));
}

TEST(WriteLock, TheFirstHolderRemovesTheTemporariesAKilledWriterLeft) {
  test::TempDir db;
  for (const char* name :
       {".rubrikon-base-Ab3xYz", ".rubrikon-append-Qw12er", ".rubrikon-base-notes", ".rubrikon-Ab3xYz", "udbasen.txt"})
    db.write_raw(name, "x");
  { const bases::WriteLock lock(db.path()); }
  // Six characters after the prefix are mkstemp's; a document's own
  // temporary (no "base-") may belong to a save under way.
  EXPECT_EQ(db.names(), (std::set<std::string>{".rubrikon-base-notes", ".rubrikon-Ab3xYz", "udbasen.txt"}));
}

// A lock file that is not a plain file of its own is refused with its name
// and left as it is: what a link names is never overwritten or made, a file
// linked twice is never written, a FIFO is never waited on.
TEST(WriteLock, ALockFileThatIsNoPlainFileIsRefusedAndNothingIsWritten) {
  const struct {
    const char* label;
    std::function<void(const test::TempDir& db, const test::TempDir& outside)> plant;
  } rows[] = {
      {"a symbolic link to a file outside",
       [](const test::TempDir& db, const test::TempDir& outside) {
         std::filesystem::create_symlink(outside.file("precious"), db.file(bases::kLockFileName));
       }},
      {"a dangling symbolic link",
       [](const test::TempDir& db, const test::TempDir& outside) {
         std::filesystem::create_symlink(outside.file("made"), db.file(bases::kLockFileName));
       }},
      {"a hard link to a file outside",
       [](const test::TempDir& db, const test::TempDir& outside) {
         std::filesystem::create_hard_link(outside.file("precious"), db.file(bases::kLockFileName));
       }},
      {"a FIFO", [](const test::TempDir& db,
                    const test::TempDir&) { ASSERT_EQ(::mkfifo(db.file(bases::kLockFileName).c_str(), 0644), 0); }},
  };
  for (const auto& r : rows) {
    test::TempDir db, outside;
    outside.write_raw("precious", "PRECIOUS DATA");
    r.plant(db, outside);
    const auto before = std::filesystem::symlink_status(db.file(bases::kLockFileName)).type();
    const Error e = test::error_from([&] { const bases::WriteLock lock(db.database(), "sort"); }, r.label);
    EXPECT_EQ(e.path(), db.file(bases::kLockFileName)) << r.label;
    EXPECT_EQ(outside.read_raw("precious"), "PRECIOUS DATA") << r.label;
    EXPECT_EQ(outside.names(), std::set<std::string>{"precious"}) << r.label;
    EXPECT_EQ(std::filesystem::symlink_status(db.file(bases::kLockFileName)).type(), before)
        << r.label << ": the lock file was removed or replaced";
  }
  // The refusal leaves the lock free for this process: once the file is
  // gone, a writer takes it.
  test::TempDir db;
  std::filesystem::create_symlink("/nonexistent", db.file(bases::kLockFileName));
  EXPECT_THROW(bases::WriteLock(db.database()), Error);
  std::filesystem::remove(db.file(bases::kLockFileName));
  EXPECT_NO_THROW(bases::WriteLock(db.database()));
}
