#include "rubrikon/bases/base_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>

#include "rubrikon/error.h"

namespace rubrikon::bases {

namespace {

std::mutex& generation_mutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<std::string, std::uint64_t>& generations() {
  static std::unordered_map<std::string, std::uint64_t> g;
  return g;
}

std::uint64_t generation_of(const std::string& path) {
  std::lock_guard<std::mutex> lock(generation_mutex());
  const auto it = generations().find(path);
  return it == generations().end() ? 0 : it->second;
}

FileStamp from_stat(const struct stat& st, std::uint64_t generation) {
  FileStamp s;
  s.device = static_cast<std::uint64_t>(st.st_dev);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.size = static_cast<std::int64_t>(st.st_size);
  s.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.ctime_ns = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  s.generation = generation;
  return s;
}

}  // namespace

void note_written(const std::string& path) {
  std::lock_guard<std::mutex> lock(generation_mutex());
  ++generations()[path];
}

FileStamp stamp_of(const std::string& path) {
  // The generation is read first: a write that lands between the two reads
  // then shows in the file system's part of the stamp or in the next look-up.
  const std::uint64_t gen = generation_of(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw Error(io_error_text(errno), path);
  if (S_ISDIR(st.st_mode)) throw Error(io_error_text(EISDIR), path);
  return from_stat(st, gen);
}

StampedData read_stamped(const std::string& path) {
  const std::uint64_t gen = generation_of(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error(io_error_text(errno), path);
  auto fail = [&](int e) {
    ::close(fd);
    throw Error(io_error_text(e), path);
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail(errno);
  if (S_ISDIR(st.st_mode)) fail(EISDIR);
  StampedData out;
  if (st.st_size > 0) out.data.reserve(static_cast<std::size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    if (n == 0) break;
    out.data.append(buf, static_cast<std::size_t>(n));
  }
  // The stamp describes what was read: taken after the read, a file that grew
  // meanwhile is stamped with its new size and will be read again.
  if (::fstat(fd, &st) != 0) fail(errno);
  ::close(fd);
  out.stamp = from_stat(st, gen);
  if (static_cast<std::int64_t>(out.data.size()) != out.stamp.size) out.stamp.size = -1;
  return out;
}

}  // namespace rubrikon::bases
