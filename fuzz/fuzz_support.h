#pragma once
// What the fuzz targets share: a failed check that libFuzzer sees as a crash,
// a scratch database directory, and the splitting of one input into parts.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rubrikon/bases/base_index.h"
#include "rubrikon/database.h"
#include "rubrikon/working_text.h"

namespace rubrikon::fuzz {

// A property that does not hold is a finding like a crash: print what differs
// and abort, so that libFuzzer stores the input.
[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "\nFUZZ CHECK FAILED: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}
inline void check(bool ok, const std::string& what) {
  if (!ok) fail(what);
}

// The working text's own rule for line ends: a CR only as the first half of
// CR LF, an LF only as its second.
inline void check_line_ends(const WorkingText& t) {
  const int n = t.length();
  for (int p = 1; p <= n; ++p) {
    const char32_t c = t.unicode_at(p);
    if (c == U'\r') check(p < n && t.unicode_at(p + 1) == U'\n', "a CR without LF at " + std::to_string(p));
    if (c == U'\n') check(p > 1 && t.unicode_at(p - 1) == U'\r', "an LF without CR at " + std::to_string(p));
  }
}

// Printable form of page bytes for failure messages.
inline std::string show(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"";
}

// One database directory per fuzzing process, removed when it ends. The
// files in it are rewritten by every input.
class ScratchDir {
 public:
  static ScratchDir& get() {
    static ScratchDir dir;
    return dir;
  }
  const std::string& base_dir() const { return base_dir_; }  // ends in '/'
  // The folder opened as a database, for as long as the process lives.
  const std::shared_ptr<Database>& database() const { return database_; }
  std::string file(std::string_view name) const { return base_dir_ + std::string(name); }

  // Writes the bytes as a hand edit would (not through the system's writers)
  // and tells the base indexes, since two inputs of the same size may follow
  // each other faster than the file system's clock moves.
  void write(std::string_view name, std::string_view bytes) const {
    const std::string path = file(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("cannot create " + path);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) fail("cannot write " + path);
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bases::note_written(path);
  }
  std::string read(std::string_view name) const {
    std::string data;
    const int fd = ::open(file(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("cannot open " + file(name));
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) data.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return data;
  }

 private:
  ScratchDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/rubrikon-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl.data())) fail("mkdtemp failed");
    dir_ = tmpl;
    base_dir_ = tmpl + "/";
    database_ = Database::open(base_dir_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string dir_, base_dir_;
  std::shared_ptr<Database> database_;
};

// The parts of an input separated by NUL bytes: the seeds stay readable text,
// and the fuzzer can move a boundary by mutating one byte. Missing parts are
// empty; the last part takes everything that is left, NULs included.
inline std::vector<std::string_view> split_parts(std::string_view input, std::size_t count) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    const auto nul = input.find('\0');
    if (nul == std::string_view::npos) break;
    parts.push_back(input.substr(0, nul));
    input.remove_prefix(nul + 1);
  }
  parts.push_back(input);
  parts.resize(count);
  return parts;
}

}  // namespace rubrikon::fuzz
