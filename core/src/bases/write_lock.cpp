#include "rubrikon/bases/write_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/database.h"
#include "rubrikon/error.h"

namespace rubrikon::bases {

struct WriteLock::Slot {
  std::recursive_mutex in_process;
  // Only touched by the thread that holds `in_process`.
  int depth = 0;
  int fd = -1;
  bool fd_is_lock_file = false;
  std::string dir;  // canonical, without the final '/'
  std::string lock_path;
};

namespace {

std::mutex& registry_mutex() {
  static std::mutex m;
  return m;
}

LockWaiting& waiting_setting() {
  static LockWaiting w;
  return w;
}

std::string canonical_dir(const std::string& base_dir) {
  char resolved[PATH_MAX];
  if (::realpath(base_dir.empty() ? "." : base_dir.c_str(), resolved) != nullptr) return resolved;
  std::string d = base_dir.empty() ? "." : base_dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

WriteLock::Slot& slot_for(const std::string& dir) {
  // Slots live as long as the process: a writer on another thread may be
  // waiting on one at any time.
  static std::map<std::string, std::unique_ptr<WriteLock::Slot>> slots;
  std::lock_guard<std::mutex> guard(registry_mutex());
  auto& slot = slots[dir];
  if (!slot) {
    slot = std::make_unique<WriteLock::Slot>();
    slot->dir = dir;
    slot->lock_path = dir + "/" + kLockFileName;
  }
  return *slot;
}

std::string seconds_text(std::chrono::milliseconds ms) {
  const auto whole = ms.count() / 1000, tenths = (ms.count() % 1000) / 100;
  return std::to_string(whole) + (tenths ? "." + std::to_string(tenths) : "") + " s";
}

// What the holder wrote into the lock file: "PID WHAT".
std::string holder_of(int fd) {
  char buf[256];
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return {};
  std::string s(buf, static_cast<std::size_t>(n));
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  const auto space = s.find(' ');
  if (space == std::string::npos) return "process " + s;
  return "process " + s.substr(0, space) + ", " + s.substr(space + 1);
}

void remove_stale_temporaries(const std::string& dir) {
  // The plain sort's copies of a base (NAME.bak, NAME.new), which only a
  // sort killed before it could remove them leaves.
  for (const std::string_view file : kDatabaseFiles) {
    if (!file.ends_with(".txt")) continue;
    const std::string stem = dir + "/" + std::string(file.substr(0, file.size() - 4));
    for (const char* ext : {".bak", ".new"}) {
      struct stat st {};
      const std::string copy = stem + ext;
      if (::lstat(copy.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(copy.c_str());
    }
  }
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const std::string_view prefixes[] = {kLockedTempPrefix, ".rubrikon-append-"};
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    for (const auto prefix : prefixes)
      // mkstemp's six characters follow the prefix.
      if (name.starts_with(prefix) && name.size() == prefix.size() + 6) {
        ::unlinkat(::dirfd(d), e->d_name, 0);
        break;
      }
  }
  ::closedir(d);
}

bool still_named(int fd, const std::string& path) {
  struct stat held {
  }, named{};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// The lock file is written (the holder's name) and removed by its holder: a
// symbolic link in its place would have the file it names overwritten, or
// made outside the database, and a second hard link would have another
// file's bytes overwritten. Neither is followed: anything but a plain file of
// its own is refused with its name, and left as it is.
Error not_a_lock_file(const std::string& path) {
  return Error(
      "is not a plain file of the database (a symbolic link, a device or a file linked elsewhere), "
      "so it is not written; remove it",
      path);
}

int open_lock_file(const WriteLock::Slot& slot, bool& own_file) {
  own_file = true;
  int fd = ::open(slot.lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
      ::close(fd);
      throw not_a_lock_file(slot.lock_path);
    }
    return fd;
  }
  // ELOOP: a symbolic link (O_NOFOLLOW); ENXIO: a FIFO without a reader.
  if (errno == ELOOP || errno == ENXIO || errno == EISDIR) throw not_a_lock_file(slot.lock_path);
  own_file = false;
  // A folder the user may read but not write: lock the folder itself. Its
  // writers would fail anyway, but a writer that only appends to a writable
  // base in it must still exclude the others.
  if (fd < 0) fd = ::open(slot.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

}  // namespace

void set_lock_waiting(LockWaiting waiting) {
  std::lock_guard<std::mutex> guard(registry_mutex());
  waiting_setting() = std::move(waiting);
}

LockWaiting lock_waiting() {
  std::lock_guard<std::mutex> guard(registry_mutex());
  return waiting_setting();
}

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return "./";
  return path.substr(0, slash + 1);
}

WriteLock::WriteLock(const std::string& base_dir, const std::string& what) {
  Slot& slot = slot_for(canonical_dir(base_dir));
  const LockWaiting waiting = lock_waiting();
  const auto deadline = std::chrono::steady_clock::now() + waiting.timeout;
  auto gave_up = [&](const std::string& holder) {
    return Error(
        "the database is being changed by " + holder + "; gave up waiting after " + seconds_text(waiting.timeout),
        slot.lock_path);
  };

  if (!slot.in_process.try_lock()) {
    if (waiting.notice)
      waiting.notice("waiting for " + slot.dir + ": another writer of this program is changing the database");
    // Polled as the lock file is below, not waited on with try_lock_until:
    // its pthread_mutex_clocklock is invisible to ThreadSanitizer here,
    // which then reports every writer after the first as a race.
    while (!slot.in_process.try_lock()) {
      if (std::chrono::steady_clock::now() >= deadline) throw gave_up("another writer of this program");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (slot.depth > 0) {
    ++slot.depth;
    slot_ = &slot;
    return;
  }

  // The lock file is removed by its holder when it is done, so that none is
  // left in the folder. A waiter may so find itself holding the lock of a
  // file that is no longer the folder's; it then starts over on the new one.
  int fd = -1;
  bool told = false;
  bool own_file = false;
  for (;;) {
    try {
      fd = open_lock_file(slot, own_file);
    } catch (...) {
      slot.in_process.unlock();
      throw;
    }
    if (fd < 0) break;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) break;  // no locking on this file system
      if (!told) {
        const std::string holder = holder_of(fd);
        if (waiting.notice)
          waiting.notice("waiting for " + slot.dir + ": " + (holder.empty() ? "another program" : holder) +
                         " is changing the database");
        told = true;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        const std::string holder = holder_of(fd);
        ::close(fd);
        slot.in_process.unlock();
        throw gave_up(holder.empty() ? "another program" : holder);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!own_file || still_named(fd, slot.lock_path)) break;
    ::close(fd);
  }
  if (fd >= 0 && own_file) {
    const std::string me = std::to_string(::getpid()) + " " + what + "\n";
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, me.data(), me.size(), 0) < 0) {
      // Only the notice of a waiting writer would miss it.
    }
  }
  remove_stale_temporaries(slot.dir);
  slot.fd = fd;
  slot.fd_is_lock_file = own_file;
  slot.depth = 1;
  slot_ = &slot;
}

WriteLock::WriteLock(const Database& db, const std::string& what) : WriteLock(db.dir(), what) {}

WriteLock::~WriteLock() {
  if (!slot_) return;
  if (--slot_->depth == 0) {
    // Only the file this writer locked: never a link put in its place.
    if (slot_->fd_is_lock_file && still_named(slot_->fd, slot_->lock_path)) ::unlink(slot_->lock_path.c_str());
    if (slot_->fd >= 0) ::close(slot_->fd);  // closing releases the flock
    slot_->fd = -1;
  }
  slot_->in_process.unlock();
}

}  // namespace rubrikon::bases
