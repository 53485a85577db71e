#include "rubrikon/database_dir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "rubrikon/error.h"
#include "rubrikon/file_io.h"

namespace rubrikon {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::error_code& ec, const fs::path& path) {
  throw Error(io_error_text(ec.value()), path.string());
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The regular files of `dir`, sorted, so the copy is made in a fixed order.
std::vector<fs::path> files_of(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) files.push_back(it->path());
  if (ec) fail(ec, dir);
  std::sort(files.begin(), files.end());
  return files;
}

void copy_files(const fs::path& from, const fs::path& to, bool keep_existing) {
  for (const fs::path& f : files_of(from)) {
    const fs::path target = to / f.filename();
    if (keep_existing && fs::exists(target)) continue;
    write_file_atomically(target.string(), read_file(f.string()));
  }
}

// Stands in the user's folder while the installed bases are copied into a
// folder that held other files: a copy cut short (a kill) is so told from a
// database whose owner removed some of its bases, and is finished by the
// next start.
constexpr const char* kCopyingMark = ".rubrikon-copying";

// The copies are made by one start at a time: this lock, beside the user's
// folder, is held for the whole of a copy. A second start waits, then finds
// the database made.
class CopyLock {
 public:
  enum class Waiting { Block, Try };
  explicit CopyLock(const fs::path& user, Waiting wait = Waiting::Block) {
    const fs::path path = user.parent_path() / ("." + user.filename().string() + ".lock");
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
    if (fd_ < 0) {
      if (wait == Waiting::Try) return;
      fail(std::error_code(errno, std::generic_category()), path);
    }
    while (::flock(fd_, wait == Waiting::Try ? LOCK_EX | LOCK_NB : LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      // Taken by another start (only tried), or no locking on this file
      // system (then, as before, unguarded).
      held_ = errno != EWOULDBLOCK;
      return;
    }
    held_ = true;
  }
  ~CopyLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool held() const { return held_; }
  CopyLock(const CopyLock&) = delete;
  CopyLock& operator=(const CopyLock&) = delete;

 private:
  int fd_ = -1;
  bool held_ = false;
};

bool is_stale_copy_name(const std::string& name) {
  return name.starts_with(".rubrikon-base-") && name.size() == std::string_view(".rubrikon-base-").size() + 6;
}

// The temporaries of a start killed while it copied, found beside the user's
// folder by the holder of the copy lock (so none is another start's).
void remove_stale_copies(const fs::path& parent) {
  std::error_code ec;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (is_stale_copy_name(name)) {
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
  }
}

bool is_empty_folder(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir, ec) && fs::is_empty(dir, ec);
}

// `user` made as a copy of `installed`, whole or not at all as the other
// starts see it.
void make_user_database(const fs::path& user, const fs::path& installed) {
  std::error_code ec;
  const fs::path parent = user.parent_path();
  fs::create_directories(parent, ec);
  if (ec) fail(ec, parent);
  const CopyLock lock(user);
  remove_stale_copies(parent);
  if (holds_bases(user) && !fs::exists(user / kCopyingMark, ec)) return;  // another start made it meanwhile
  if (fs::exists(user, ec) && !is_empty_folder(user)) {
    // A folder with other files (made by hand), or a copy into one cut
    // short: filled, leaving whatever else it holds, marked until it is whole.
    write_file_atomically((user / kCopyingMark).string(), "");
    copy_files(installed, user, true);
    if (!fs::remove(user / kCopyingMark, ec) && ec) fail(ec, user / kCopyingMark);
    return;
  }
  // Made beside it and renamed into place (over an empty folder too), so
  // that no start ever sees a part of it.
  std::string tmpl = (parent / ".rubrikon-base-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) fail(std::error_code(errno, std::generic_category()), parent);
  const fs::path tmp = tmpl;
  try {
    copy_files(installed, tmp, false);
    fs::rename(tmp, user, ec);
    if (ec) fail(ec, user);
  } catch (...) {
    fs::remove_all(tmp, ec);
    throw;
  }
}

}  // namespace

bool holds_bases(const fs::path& dir) {
  std::error_code ec;
  for (std::string_view name : kDatabaseBases)
    if (fs::is_regular_file(dir / name, ec)) return true;
  return false;
}

fs::path user_database_dir() {
  const std::string xdg = env("XDG_DATA_HOME");
  if (!xdg.empty() && xdg.front() == '/') return fs::path(xdg) / "rubrikon" / "base";
  const std::string home = env("HOME");
  if (!home.empty()) return fs::path(home) / ".local" / "share" / "rubrikon" / "base";
  return {};
}

fs::path installed_database_dir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return (exe.parent_path().parent_path() / "share" / "rubrikon" / "base").lexically_normal();
}

DatabaseDir find_database_dir(const fs::path& start, const fs::path& user, const fs::path& installed) {
  if (holds_bases(start) || user.empty()) return {start, DatabaseDir::Source::StartDir, {}};
  std::error_code ec;
  if (holds_bases(user) && !fs::exists(user / kCopyingMark, ec)) {
    // A start killed while it copied left its temporary here, and another
    // made the database: removed when no start is copying now.
    bool stale = false;
    for (fs::directory_iterator it(user.parent_path(), ec), end; !ec && it != end && !stale; it.increment(ec))
      stale = is_stale_copy_name(it->path().filename().string());
    if (stale) {
      const CopyLock lock(user, CopyLock::Waiting::Try);
      if (lock.held()) remove_stale_copies(user.parent_path());
    }
    return {user, DatabaseDir::Source::UserDir, {}};
  }
  if (installed.empty() || !holds_bases(installed)) return {start, DatabaseDir::Source::StartDir, {}};
  make_user_database(user, installed);
  return {user, DatabaseDir::Source::UserDir, installed};
}

DatabaseDir find_database_dir(const fs::path& start) {
  return find_database_dir(start, user_database_dir(), installed_database_dir());
}

std::string database_dir_help() {
  return "The database directory is the current directory when it holds bases; otherwise the\n"
         "user's database in $XDG_DATA_HOME/rubrikon/base (~/.local/share/rubrikon/base by\n"
         "default), made on first use as a copy of the installed one (share/rubrikon/base\n"
         "beside the program's bin/). An existing user database is never changed by a newer\n"
         "installed one: \"link\" from that directory merges it.\n";
}

}  // namespace rubrikon
