#include "rubrikon/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rubrikon/error.h"

namespace rubrikon {

std::string read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error(io_error_text(errno), path);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw Error(io_error_text(EISDIR), path);
  }
  std::string data;
  if (st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      throw Error(io_error_text(e), path);
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

namespace {

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a rename must replace: renaming over a symbolic link would turn
// the link into a plain file and leave its target as it was.
std::string rename_target(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  // A link to a file not yet there: the link's own text names it.
  const ssize_t n = ::readlink(path.c_str(), resolved, sizeof resolved - 1);
  if (n <= 0) return path;
  std::string target(resolved, static_cast<std::size_t>(n));
  if (target.front() != '/') target = folder_of(path) + "/" + target;
  return target;
}

}  // namespace

void write_file_atomically(const std::string& path, std::string_view data, std::string_view temp_prefix) {
  const std::string target = rename_target(path);
  const std::string dir = folder_of(target);
  std::string tmp = dir + "/" + std::string(temp_prefix) + "XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) throw Error(io_error_text(errno), path);

  auto fail = [&](int e) {
    ::close(fd);
    ::unlink(tmp.c_str());
    throw Error(io_error_text(e), path);
  };

  struct stat old {};
  const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  if (::fchmod(fd, mode) != 0) fail(errno);

  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    throw Error(io_error_text(e), path);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    throw Error(io_error_text(e), path);
  }
}

}  // namespace rubrikon
