/*
 * Keeps a base file open and tells cheaply whether what was read from it still holds.
 * WatchedFile::open pairs the descriptor with a stamp of the file's metadata and of this process's
 * own write count for the path; read_all renews the stamp after reading, and current compares it
 * with the file as it is now. A LookupPass on the thread lets later checks in the same pass skip
 * the system calls, as long as no write was noted and the time limit has not run out. Code that
 * writes a base must call note_written afterwards, with the path spelt as the readers spell it.
 */
#include "rubrikon/bases/base_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <unordered_map>

#include "bases/base_image.h"
#include "rubrikon/error.h"
#include "rubrikon/file_io.h"

namespace rubrikon::bases {

namespace {

constexpr std::int64_t kPathCheckNs = 100'000'000;
constexpr std::int64_t kPassRecheckNs = std::int64_t{kPassRecheckMs} * 1'000'000;

// The pass open on this thread (0: none); every pass gets a new number, so a
// file examined in one pass is examined again at the first look-up of the next.
std::atomic<std::uint64_t> g_passes{0};
thread_local std::uint64_t t_pass = 0;
std::atomic<std::uint64_t> g_file_checks{0};

// Every write of ours, to any file: while it stands still, no file can have
// been changed by us, and the per-path counts need not be looked at.
std::atomic<std::uint64_t> g_writes{0};

std::mutex& generation_mutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<std::string, std::uint64_t>& generations() {
  static std::unordered_map<std::string, std::uint64_t> g;
  return g;
}

// A path never written by us counts as 0. Paths are compared as strings, so two spellings of one
// file have separate counts.
std::uint64_t generation_of(const std::string& path) {
  std::lock_guard<std::mutex> lock(generation_mutex());
  const auto it = generations().find(path);
  return it == generations().end() ? 0 : it->second;
}

// The coarse clock is cheap to read and advances in steps of some milliseconds, fine enough for
// the intervals above; being monotonic, it ignores changes to the wall clock.
std::int64_t coarse_now_ns() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

FileStamp from_stat(const struct stat& st, std::uint64_t generation) {
  FileStamp s;
  s.device = static_cast<std::uint64_t>(st.st_dev);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.size = static_cast<std::int64_t>(st.st_size);
  // Seconds and nanoseconds become one number: 5 s and 7 ns give 5,000,000,007.
  s.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  s.ctime_ns = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  s.links = static_cast<std::uint64_t>(st.st_nlink);
  s.generation = generation;
  return s;
}

}  // namespace

namespace {

// The view points into `path`, which must outlive it. "/a/b.txt" gives "b.txt"; a path without a
// slash is returned whole.
std::string_view file_name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

}  // namespace

std::optional<std::string_view> image_find(bases_detail::BaseImage* image, const std::string& path,
                                           std::string_view kind, const WatchedFile& file, const struct stat& st) {
  return image->find(file_name_of(path), kind, file.fd(), st);
}

std::uint64_t image_hash(std::string_view bytes) { return bases_detail::bytes_hash(bytes); }

void image_put(bases_detail::BaseImage* image, const std::string& path, std::string_view kind, const struct stat& st,
               std::size_t size, std::uint64_t hash, std::string payload) {
  image->put(file_name_of(path), kind, st, size, hash, std::move(payload));
}

// Ids start at 1. Relaxed order is enough, since only their being distinct matters.
std::uint64_t next_cache_id() {
  static std::atomic<std::uint64_t> ids{0};
  return ids.fetch_add(1, std::memory_order_relaxed) + 1;
}

void note_written(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(generation_mutex());
    ++generations()[path];
  }
  // Raised after the path's count, with release order: a reader that sees the new total also sees
  // the new path count. The other way round, it could record the new total against the old count
  // and miss this write.
  g_writes.fetch_add(1, std::memory_order_release);
}

// Passes nest: with 5 open, an inner one may get 6, and the destructor puts 5 back. It must
// therefore end on the thread it began on, innermost first.
LookupPass::LookupPass() : outer_(t_pass) { t_pass = g_passes.fetch_add(1, std::memory_order_relaxed) + 1; }

LookupPass::~LookupPass() { t_pass = outer_; }

std::uint64_t file_checks() { return g_file_checks.load(std::memory_order_relaxed); }

// The source is left with -1, so the descriptor is closed once, by its new owner.
WatchedFile& WatchedFile::operator=(WatchedFile&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(o.fd_, -1);
    stamp_ = o.stamp_;
    writes_seen_ = o.writes_seen_;
    pass_checked_ = o.pass_checked_;
    checked_ns_ = o.checked_ns_;
    path_checked_ns_ = o.path_checked_ns_;
  }
  return *this;
}

WatchedFile::~WatchedFile() {
  if (fd_ >= 0) ::close(fd_);
}

WatchedFile WatchedFile::open(const std::string& path, struct stat* st_out) {
  // The counts are taken before the file is examined: a write of ours that
  // lands after makes the next check fail, never the other way round.
  const std::uint64_t writes = g_writes.load(std::memory_order_acquire);
  const std::uint64_t gen = generation_of(path);
  // Owns the descriptor from here on, so each throw below closes it.
  WatchedFile f;
  // O_NONBLOCK: a FIFO in place of a base is refused, not waited on.
  f.fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (f.fd_ < 0) throw Error(io_error_text(errno), path);
  struct stat st {};
  if (::fstat(f.fd_, &st) != 0) throw Error(io_error_text(errno), path);
  if (S_ISDIR(st.st_mode)) throw Error(io_error_text(EISDIR), path);
  if (!S_ISREG(st.st_mode)) throw Error(kNotRegularFile, path);
  if (const int fl = ::fcntl(f.fd_, F_GETFL); fl >= 0) ::fcntl(f.fd_, F_SETFL, fl & ~O_NONBLOCK);
  f.stamp_ = from_stat(st, gen);
  f.writes_seen_ = writes;
  f.pass_checked_ = t_pass;
  // Opening has just resolved the path, so the first check by path is due a full interval later.
  f.checked_ns_ = f.path_checked_ns_ = coarse_now_ns();
  if (st_out) *st_out = st;
  return f;
}

// Reads by offset from 0, leaving the descriptor's position alone, so it can be repeated on the
// same file. If it throws, `data` may hold a part and the stamp is unchanged.
void WatchedFile::read_all(const std::string& path, std::string& data, struct stat* st_out) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw Error(io_error_text(errno), path);
  data.clear();
  if (st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
  char buf[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd_, buf, sizeof buf, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error(io_error_text(errno), path);
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  // Stamped after the read: a file that grew meanwhile is stamped with a size
  // other than what was read, and is read again at the next look-up.
  if (::fstat(fd_, &st) != 0) throw Error(io_error_text(errno), path);
  // The count from open is kept, so a write of ours noted since then still shows as a difference.
  stamp_ = from_stat(st, stamp_.generation);
  // No real file has size -1. If 1000 bytes were read and the file now has 1200, the next
  // comparison with the file fails.
  if (static_cast<std::int64_t>(data.size()) != stamp_.size) stamp_.size = -1;
  if (st_out) *st_out = st;
}

WatchedFile WatchedFile::read(const std::string& path, std::string& data) {
  WatchedFile f = open(path);
  f.read_all(path, data);
  return f;
}

bool trusted(const PassTrust& t) {
  return t_pass != 0 && t.pass == t_pass && g_writes.load(std::memory_order_acquire) == t.writes &&
         coarse_now_ns() < t.until_ns;
}

PassTrust WatchedFile::trust() const {
  if (fd_ < 0 || pass_checked_ == 0) return {};
  return {pass_checked_, writes_seen_, checked_ns_ + kPassRecheckNs};
}

// False means the file must be opened and read again; a failing system call throws instead.
bool WatchedFile::current(const std::string& path) {
  if (fd_ < 0) return false;
  const std::uint64_t writes = g_writes.load(std::memory_order_acquire);
  const std::int64_t now = coarse_now_ns();
  // The time limit bounds how long another process's change can go unseen within one long pass.
  if (t_pass != 0 && pass_checked_ == t_pass && writes == writes_seen_ && now - checked_ns_ < kPassRecheckNs)
    return true;

  std::uint64_t gen = stamp_.generation;
  // A write to another file moves the total, say from 7 to 8, but not this path's count. The stamp
  // then still matches, and 8 is remembered below so that the next check needs no lock.
  if (writes != writes_seen_) gen = generation_of(path);
  struct stat st {};
  g_file_checks.fetch_add(1, std::memory_order_relaxed);
  if (::fstat(fd_, &st) != 0) throw Error(io_error_text(errno), path);
  if (from_stat(st, gen) != stamp_ || st.st_nlink == 0) return false;
  writes_seen_ = writes;

  // The descriptor follows the file, not its name: a renamed parent directory or a redirected
  // symbolic link shows only when the path is resolved again.
  if (now - path_checked_ns_ >= kPathCheckNs) {
    struct stat at {};
    if (::stat(path.c_str(), &at) != 0) throw Error(io_error_text(errno), path);
    if (at.st_dev != st.st_dev || at.st_ino != st.st_ino) return false;
    path_checked_ns_ = now;
  }
  pass_checked_ = t_pass;
  checked_ns_ = now;
  return true;
}

}  // namespace rubrikon::bases
