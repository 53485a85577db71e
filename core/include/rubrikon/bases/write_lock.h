#pragma once
// The write lock of a database directory.
//
// Every writer of a database (an append, a sort, a link, learning, the
// grabber's "Add to base", the answers of the manual stages) holds this lock
// for the whole of its read-change-write, so that no writer renames its copy
// of a base over lines another one appended meanwhile. Readers take no lock:
// a base is only ever replaced whole by a rename or grown by whole lines.
//
// Between processes it is an flock() on the file ".rubrikon.lock" in the
// directory, which the holder removes when it is done (the directory itself
// is locked when that file cannot be made, as in a folder the user may not
// write to); within one process a writer on another
// thread waits for the holder as another process would. The same thread may
// take the lock again while it holds it (a grab that adds and then sorts).
//
// A writer that finds the lock taken says once what it waits for, then waits
// until the holder is done or the time allowed has passed; then it gives up
// with an Error naming the lock file. The first writer to take the lock also
// removes the temporary files of its own naming that a killed writer left.

#include <chrono>
#include <functional>
#include <string>

namespace rubrikon {
class Database;
}

namespace rubrikon::bases {

inline constexpr const char* kLockFileName = ".rubrikon.lock";
// Scratch files made under the lock, and removed by the next holder when a
// killed writer left them.
inline constexpr const char* kLockedTempPrefix = ".rubrikon-base-";

struct LockWaiting {
  // Told once, when a writer starts to wait: what it waits for.
  std::function<void(const std::string& notice)> notice;
  std::chrono::milliseconds timeout{std::chrono::seconds(120)};
};

// The process-wide way of waiting; the CLI prints the notice on stderr and
// the program shows it in its status line.
void set_lock_waiting(LockWaiting waiting);
LockWaiting lock_waiting();

class WriteLock {
 public:
  // `base_dir` is the database directory (with or without its final '/');
  // `what` names the writer in the notice ("sort", "add to base").
  explicit WriteLock(const std::string& base_dir, const std::string& what = "writing");
  // The lock of the directory of `db`.
  explicit WriteLock(const Database& db, const std::string& what = "writing");
  ~WriteLock();
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

  struct Slot;  // one per directory, for the life of the process

 private:
  Slot* slot_ = nullptr;
};

// The directory of a file path ("dir/udbasen.txt" -> "dir/"), for writers
// given a base's path.
std::string directory_of(const std::string& path);

}  // namespace rubrikon::bases
