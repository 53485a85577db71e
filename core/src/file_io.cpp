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
#include "rubrikon/signal_cleanup.h"

namespace rubrikon {

namespace {

std::string read_open_file(int fd, const std::string& path, const struct stat& st) {
  std::string data;
  if (S_ISREG(st.st_mode) && st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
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

}  // namespace

std::string read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error(errno == EISDIR ? kIsDirectory : io_error_text(errno), path);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw Error(kIsDirectory, path);
  }
  return read_open_file(fd, path, st);
}

std::string read_regular_file(const std::string& path) {
  // O_NONBLOCK: the open of a FIFO returns at once instead of waiting for a
  // writer; the file is refused before anything is read from it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) throw Error(io_error_text(errno), path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    throw Error(io_error_text(e), path);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw Error(S_ISDIR(st.st_mode) ? io_error_text(EISDIR) : std::string(kNotRegularFile), path);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return read_open_file(fd, path, st);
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

// Writes all of `data` to `fd`: 0, or the errno of the write that failed.
int write_all(int fd, std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Writes `data` to an open file that is not a regular one (a FIFO, a
// device): there is nothing to rename over it, and the reader on its other
// end takes the bytes as they come. On an error closes it and throws.
void write_piece(int fd, const std::string& path, std::string_view data) {
  if (const int e = write_all(fd, data)) {
    ::close(fd);
    throw Error(io_error_text(e), path);
  }
}

}  // namespace

void write_file_atomically(const std::string& path, std::string_view data, std::string_view temp_prefix) {
  write_file_atomically(
      path, [&](const ByteSink& put) { put(data); }, temp_prefix);
}

void write_file_atomically(const std::string& path, const std::function<void(const ByteSink&)>& produce,
                           std::string_view temp_prefix) {
  const std::string target = rename_target(path);
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
    // Opened without O_CREAT: should the node go meanwhile, no regular file
    // takes its place.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw Error(io_error_text(errno), path);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || S_ISREG(opened.st_mode)) {
      ::close(fd);
      throw Error(io_error_text(EAGAIN), path);
    }
    bool closed = false;  // by write_piece, on an error
    try {
      produce([&](std::string_view data) {
        closed = true;
        write_piece(fd, path, data);
        closed = false;
      });
    } catch (...) {
      if (!closed) ::close(fd);
      throw;
    }
    if (::close(fd) != 0) throw Error(io_error_text(errno), path);
    return;
  }
  const std::string dir = folder_of(target);
  std::string tmp = dir + "/" + std::string(temp_prefix) + "XXXXXX";
  int fd = -1, made = 0;
  const RemovedOnSignal tmp_on_signal(tmp, [&] {
    fd = ::mkstemp(tmp.data());
    made = errno;
    return fd >= 0;
  });
  if (fd < 0) throw Error(io_error_text(made), path);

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

  bool failed = false;  // fail() closed and removed the temporary
  try {
    produce([&](std::string_view data) {
      if (const int e = write_all(fd, data)) {
        failed = true;
        fail(e);
      }
    });
  } catch (...) {
    if (!failed) {
      ::close(fd);
      ::unlink(tmp.c_str());
    }
    throw;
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
