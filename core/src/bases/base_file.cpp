#include "rubrikon/bases/base_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>

#include "rubrikon/bases/base_index.h"
#include "rubrikon/database.h"
#include "rubrikon/error.h"
#include "rubrikon/file_io.h"

namespace rubrikon::bases {

namespace {
constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kEndOfFile = '\x1A';
constexpr std::size_t kWriteBuffer = 1 << 16;
}  // namespace

std::string base_path(std::string_view base_dir, std::string_view file_name) {
  std::string p;
  p.reserve(base_dir.size() + file_name.size());
  p.append(base_dir);
  p.append(file_name);
  return p;
}

namespace {

int line_of(std::string_view data, std::size_t at) {
  int line = 1;
  for (std::size_t i = 0; i < at; ++i) {
    if (data[i] == kLF)
      ++line;
    else if (data[i] == kCR && (i + 1 >= at || data[i + 1] != kLF))
      ++line;
  }
  return line;
}

// Valid UTF-8 throughout, with at least one sequence of two bytes or more.
// Text in code page 1251 practically never is: its small letters, which
// fill every Russian word, are UTF-8 lead bytes that want a byte of 0x80 to
// 0xBF after them, and two small letters side by side break that at once.
bool is_utf8_text(std::string_view data) {
  bool multibyte = false;
  for (std::size_t i = 0; i < data.size();) {
    const auto b = static_cast<std::uint8_t>(data[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > data.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<std::uint8_t>(data[i + k]) & 0xC0) != 0x80) return false;
    multibyte = true;
    i += n;
  }
  return multibyte;
}

}  // namespace

std::size_t readable_end(std::string_view data, const std::string& path) {
  std::size_t tail = data.size();
  while (tail > 0 && (data[tail - 1] == kCR || data[tail - 1] == kLF || data[tail - 1] == kEndOfFile)) --tail;
  if (const auto inner = data.substr(0, tail).find(kEndOfFile); inner != std::string_view::npos)
    throw Error("an end-of-file byte (0x1A) inside the file would hide every line after it", path, line_of(data, inner),
                "remove the byte, or the lines after it if they are not wanted");
  const auto eof = data.find(kEndOfFile, tail);
  return eof == std::string_view::npos ? data.size() : eof;
}

void check_code_page(std::string_view data, const std::string& path) {
  if (is_utf8_text(data))
    throw Error("not code page 1251", path, 0,
                "it is UTF-8; convert it with: iconv -f UTF-8 -t CP1251 FILE > NEW, then put NEW in its place");
}

std::vector<std::string_view> split_lines(std::string_view data, const std::string& path) {
  std::vector<std::string_view> lines;
  for_each_line(data, path, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

std::string_view database_file_at(const Database& db, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path wanted = fs::weakly_canonical(path, ec);
  for (const auto name : kDatabaseFiles) {
    const std::string file = db.path(name);
    std::error_code e1, e2;
    if (fs::equivalent(path, file, e1)) return name;
    if (!ec && fs::weakly_canonical(file, e2) == wanted && !e2) return name;
  }
  return {};
}

FieldSplit split_field(std::string_view line) {
  const auto space = line.find(' ');
  if (space == std::string_view::npos) return {{}, line};
  return {line.substr(0, space), line.substr(space + 1)};
}

std::int32_t to_int(std::string_view text, const std::string& path, int line) {
  auto bad = [&]() -> Error { return Error("'" + std::string(text) + "' is not a valid integer value", path, line); };
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;  // the run time's conversion skips them
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) throw bad();
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') throw bad();
    value = value * 10 + (c - '0');
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) throw bad();
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) throw bad();
  return static_cast<std::int32_t>(value);
}

FileLines read_lines(const std::string& path) {
  FileLines f;
  f.data = read_regular_file(path);
  f.lines = split_lines(f.data, path);
  return f;
}

// --- LineWriter ---------------------------------------------------------------

namespace {

// Reads the whole open file; used only when appending, to find where its
// readable content ends.
std::string read_all(int fd, const std::string& path) {
  std::string data;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error(io_error_text(errno), path);
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  return data;
}

}  // namespace

LineWriter::LineWriter(std::string path, WriteMode mode) : path_(std::move(path)) {
  const int flags = mode == WriteMode::Rewrite ? (O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC) : (O_RDWR | O_CLOEXEC);
  // O_NONBLOCK: a FIFO in place of the file is refused below instead of
  // being waited on (ENXIO: a FIFO that no one reads, opened to write).
  fd_ = ::open(path_.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd_ < 0) throw Error(errno == ENXIO ? kNotRegularFile : io_error_text(errno), path_);
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) fail(EISDIR);
  // An append reads the file first, so it takes a regular file only; a
  // rewrite may go to a device (/dev/full, /dev/null), never into a FIFO.
  if (mode == WriteMode::Append ? !S_ISREG(st.st_mode) : (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    ::close(fd_);
    fd_ = -1;
    throw Error(kNotRegularFile, path_);
  }
  if (const int fl = ::fcntl(fd_, F_GETFL); fl >= 0) ::fcntl(fd_, F_SETFL, fl & ~O_NONBLOCK);
  if (mode == WriteMode::Rewrite) {
    note_written(path_);
    return;
  }
  // Append: find the readable end. Bases are read whole by every look-up
  // anyway, so reading one here before an append costs nothing new.
  std::string data;
  try {
    data = read_all(fd_, path_);
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  std::size_t end = data.size();
  try {
    end = readable_end(data, path_);
    check_code_page(std::string_view(data).substr(0, end), path_);
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  if (end < data.size()) cut_at_ = static_cast<long long>(end);
  if (::lseek(fd_, static_cast<off_t>(end), SEEK_SET) < 0) fail(errno);
  offset_ = static_cast<long long>(end);
  start_ = offset_;
  old_tail_ = data.substr(end);
  opened_dev_ = static_cast<unsigned long long>(st.st_dev);
  opened_ino_ = static_cast<unsigned long long>(st.st_ino);
  // A last line without its line end would otherwise swallow the first new
  // line. A lone CR or LF already ends it.
  needs_line_end_ = end > 0 && data[end - 1] != kCR && data[end - 1] != kLF;
  ends_in_lone_cr_ = end > 0 && data[end - 1] == kCR;
  old_data_ = std::move(data);
}

LineWriter::~LineWriter() {
  if (fd_ < 0) return;
  try {
    flush();
  } catch (...) {
  }
  if (fd_ >= 0) ::close(fd_);
  note_written(path_);
}

void LineWriter::fail(int e) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  note_written(path_);
  throw Error(io_error_text(e), path_);
}

void LineWriter::flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      drop_cut_line(done);
      fail(e);
    }
    done += static_cast<std::size_t>(n);
  }
  offset_ += static_cast<long long>(buffer_.size());
  buffer_.clear();
}

// A disk that fills up (or a size limit) lets a write through in part, and
// the part may end inside a line. A reader would take that for a whole line
// ("слово 2 Acu" gives the face "Irmologion Acu"), and the next append would
// close it with CR LF for good. So the file is cut back to its last whole
// line; every line written whole stays.
void LineWriter::drop_cut_line(std::size_t done) {
  const std::string_view written(buffer_.data(), done);
  const auto last_end = written.rfind("\r\n");
  const std::size_t keep = last_end == std::string_view::npos ? 0 : last_end + 2;
  if (keep == done) return;
  if (::ftruncate(fd_, static_cast<off_t>(offset_ + static_cast<long long>(keep))) != 0) {
    // Nothing more can be done; the write's own error is the one to report.
  }
}

void LineWriter::write_line(std::string_view line) {
  if (fd_ < 0) throw Error(io_error_text(EBADF), path_);
  // The repairs of an append wait for its first line, so that appending
  // nothing leaves the file as it was.
  if (cut_at_ >= 0) {
    if (::ftruncate(fd_, static_cast<off_t>(cut_at_)) != 0) fail(errno);
    cut_at_ = -1;
  }
  if (needs_line_end_) {
    buffer_.append("\r\n");
    needs_line_end_ = false;
  }
  // A reader skips one LF after a CR, so a first new line that starts with
  // LF would lose it to the lone CR before it; the LF that makes that CR a
  // CR LF keeps it.
  if (ends_in_lone_cr_) {
    if (line.starts_with(kLF)) buffer_.push_back(kLF);
    ends_in_lone_cr_ = false;
  }
  buffer_.append(line);
  buffer_.append("\r\n");
  if (buffer_.size() >= kWriteBuffer) flush();
}

void LineWriter::close() {
  if (fd_ < 0) return;
  flush();
  const int fd = fd_;
  fd_ = -1;
  note_written(path_);
  if (::close(fd) != 0) throw Error(io_error_text(errno), path_);
}

bool LineWriter::roll_back() noexcept {
  if (start_ < 0) return true;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  // A step after the append (a sort) may have replaced the file by a rename:
  // cutting the new file back would cut its lines, so the old bytes are put
  // back whole.
  struct stat now {};
  if (::stat(path_.c_str(), &now) == 0 && (static_cast<unsigned long long>(now.st_dev) != opened_dev_ ||
                                           static_cast<unsigned long long>(now.st_ino) != opened_ino_)) {
    try {
      write_file_atomically(path_, old_data_);
      note_written(path_);
      return true;
    } catch (...) {
      note_written(path_);
      return false;
    }
  }
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::ftruncate(fd, static_cast<off_t>(start_)) == 0;
  for (std::size_t done = 0; ok && done < old_tail_.size();) {
    const ssize_t n = ::pwrite(fd, old_tail_.data() + done, old_tail_.size() - done,
                               static_cast<off_t>(start_ + static_cast<long long>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  note_written(path_);
  return ok;
}

void rewrite_lines(const std::string& path, const std::vector<std::string>& lines) {
  LineWriter w(path, WriteMode::Rewrite);
  for (const auto& l : lines) w.write_line(l);
  w.close();
}

void append_all(const std::vector<Appending>& files, const std::function<void()>& then) {
  std::vector<std::unique_ptr<LineWriter>> writers;
  try {
    // Every file is opened (and its end read) before any is written, so
    // that a file that cannot be written costs no work on the others.
    for (const auto& f : files) writers.push_back(std::make_unique<LineWriter>(f.path, WriteMode::Append));
    for (std::size_t w = 0; w < files.size(); ++w)
      for (const auto& l : files[w].lines) writers[w]->write_line(l);
    for (auto& writer : writers) writer->close();
    if (then) then();
  } catch (const Error& e) {
    bool restored = true;
    for (auto& writer : writers) restored = writer->roll_back() && restored;
    throw Error(e.message(), e.path(), e.line(),
                restored ? kNothingAdded : "and a file could not be cut back to what it held before");
  } catch (const std::bad_alloc&) {
    for (auto& writer : writers) writer->roll_back();
    throw;
  }
}

void append_lines(const std::string& path, const std::vector<std::string>& lines) { append_all({{path, lines}}); }

}  // namespace rubrikon::bases
