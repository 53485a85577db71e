#include "maintenance/base_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/base_index.h"
#include "rubrikon/bases/write_lock.h"
#include "rubrikon/error.h"
#include "rubrikon/file_io.h"
#include "rubrikon/signal_cleanup.h"

namespace rubrikon::maintenance {

namespace {

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A scratch file beside `path`, removed when this goes out of scope or a
// signal ends the program.
class ScratchCopy {
 public:
  ScratchCopy(const std::string& path, std::string_view data)
      : path_(folder_of(path) + "/" + bases::kLockedTempPrefix + "XXXXXX"), on_signal_(path_, [&] {
          fd_ = ::mkstemp(path_.data());
          made_ = errno;
          return fd_ >= 0;
        }) {
    const int fd = fd_;
    if (fd < 0) {
      path_.clear();
      throw Error(io_error_text(made_), path);
    }
    // A constructor that throws runs no destructor: clean up here.
    auto fail = [&](int e) {
      ::unlink(path_.c_str());
      throw Error(io_error_text(e), path);
    };
    for (std::size_t done = 0; done < data.size();) {
      const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int e = errno;
        ::close(fd);
        fail(e);
      }
      done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) fail(errno);
  }
  ~ScratchCopy() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  ScratchCopy(const ScratchCopy&) = delete;
  ScratchCopy& operator=(const ScratchCopy&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1, made_ = 0;
  RemovedOnSignal on_signal_;
};

}  // namespace

void replace_base(const std::string& path, std::string_view data) {
  write_file_atomically(path, data, bases::kLockedTempPrefix);
  bases::note_written(path);
}

void replace_base_appending(const std::string& path, std::string_view data,
                            const std::vector<std::string_view>& lines) {
  std::string content;
  {
    const ScratchCopy copy(path, data);
    try {
      bases::LineWriter writer(copy.path(), bases::WriteMode::Append);
      for (const auto line : lines) writer.write_line(line);
      writer.close();
      content = read_file(copy.path());
    } catch (const Error& e) {
      throw Error(e.message(), path, 0, e.detail());  // the scratch copy's name means nothing to the user
    }
  }
  replace_base(path, content);
}

}  // namespace rubrikon::maintenance
