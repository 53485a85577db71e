#pragma once
// The sorting and linking algorithms in their literal form, kept as the
// reference that the fast routines must match: the plain variants read a
// file again for every line (and open it again for every line they write),
// the cached ones scan the cache from index 0 for every line. Their cost grows with the square of the base's length, so
// they are for tests and for the benchmark's comparison only.
//
// Reading is done here byte by byte with its own line reader (a line ends at
// CR LF, CR or LF; 0x1A ends the file), so that the
// comparison also checks how the fast routines split their files. Appending
// goes through bases::append_lines, the system's one way of appending.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/cp1251.h"

namespace rubrikon::reference {

class TextFile {
 public:
  explicit TextFile(const std::string& path) : f_(std::fopen(path.c_str(), "rb")) {
    if (!f_) throw std::runtime_error("cannot open " + path);
  }
  ~TextFile() { std::fclose(f_); }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  bool eof() {
    const int c = getc_unlocked(f_);
    if (c == EOF) return true;
    std::ungetc(c, f_);
    return c == 0x1A;
  }
  std::string readln() {
    std::string s;
    for (;;) {
      const int c = getc_unlocked(f_);
      if (c == EOF) break;
      if (c == 0x1A) {
        std::ungetc(c, f_);
        break;
      }
      if (c == '\n') break;
      if (c == '\r') {
        const int d = getc_unlocked(f_);
        if (d != '\n' && d != EOF) std::ungetc(d, f_);
        break;
      }
      s.push_back(static_cast<char>(c));
    }
    return s;
  }

 private:
  FILE* f_;
};

inline void byte_copy(const std::string& from, const std::string& to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) throw std::runtime_error("cannot open " + from);
  FILE* out = std::fopen(to.c_str(), "wb");
  char buf[1 << 14];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) std::fwrite(buf, 1, n, out);
  std::fclose(in);
  std::fclose(out);
}

inline void write_line(const std::string& path, const char* mode, const std::string& line) {
  FILE* f = std::fopen(path.c_str(), mode);
  std::fwrite(line.data(), 1, line.size(), f);
  std::fwrite("\r\n", 1, 2, f);
  std::fclose(f);
}

// --- plain sort -------------------------------------------------------------

inline bool opt_in_base(const std::string& path, const std::string& line, bool exact) {
  TextFile f(path);
  const std::string key = exact ? line : cp1251::uc(line);
  while (!f.eof()) {
    const std::string l = f.readln();
    if ((exact ? l : cp1251::uc(l)) == key) return true;
  }
  return false;
}

// `path` without ".txt"; returns the lines deleted.
inline std::size_t plain_sort(const std::string& path, bool exact = false) {
  const std::string txt = path + ".txt", bak = path + ".bak", fresh = path + ".new";
  byte_copy(txt, bak);
  std::size_t examined = 0, kept = 0;
  {
    TextFile in(bak);
    write_line(fresh, "wb", in.readln());
    while (!in.eof()) {
      const std::string line = in.readln();
      ++examined;
      if (!opt_in_base(fresh, line, exact)) {
        write_line(fresh, "ab", line);
        ++kept;
      }
    }
  }
  byte_copy(fresh, txt);
  std::remove(fresh.c_str());
  std::remove(bak.c_str());
  return examined - kept;
}

// --- the cache ----------------------------------------------------------------

struct LiteralCache {
  std::vector<std::string> base_cache;  // grows, never shrinks: stale lines stay past cache_count
  std::size_t cache_count = 0;

  void put(std::size_t i, std::string line) {
    if (i >= base_cache.size()) base_cache.resize(i + 1);
    base_cache[i] = std::move(line);
  }
  void cache_load_base(const std::string& path) {
    TextFile f(path);
    std::size_t i = 0;
    while (!f.eof()) put(i++, cp1251::uc(f.readln()));
    cache_count = i;
  }
  bool cache_in_base(const std::string& line, std::size_t n) const {
    const std::string key = cp1251::uc(line);
    for (std::size_t i = 0; i < n; ++i)
      if (base_cache[i] == key) return true;
    return false;
  }
  void write(const std::string& path, std::size_t count) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    for (std::size_t i = 0; i < count; ++i) {
      const std::string l = cp1251::lc(base_cache[i]);
      std::fwrite(l.data(), 1, l.size(), f);
      std::fwrite("\r\n", 1, 2, f);
    }
    std::fclose(f);
  }
  void cache_write(const std::string& path) const { write(path, cache_count); }
};

inline std::size_t cached_sort(LiteralCache& cache, const std::string& path) {
  const std::string txt = path + ".txt";
  cache.cache_load_base(txt);
  std::size_t n = cache.cache_count;
  if (n == 0) {
    cache.put(0, "");
    n = 1;
  }
  std::size_t kept = 1;
  for (std::size_t i = 1; i < n; ++i) {
    if (cache.cache_in_base(cache.base_cache[i], kept)) continue;
    cache.base_cache[kept] = cache.base_cache[i];
    ++kept;
  }
  cache.write(txt, kept);
  return (n - 1) - (kept - 1);
}

// --- linking --------------------------------------------------------------------

inline bool link_in_base(const std::string& base, const std::string& line) {
  TextFile f(base);
  while (!f.eof())
    if (f.readln() == line) return true;
  return false;
}

inline std::size_t plain_link(const std::string& source, const std::string& base) {
  TextFile src(source);
  std::size_t added = 0;
  while (!src.eof()) {
    const std::string line = src.readln();
    if (!link_in_base(base, line)) {
      bases::append_lines(base, {line});
      ++added;
    }
  }
  return added;
}

inline std::size_t cached_link(LiteralCache& cache, const std::string& source, const std::string& base) {
  cache.cache_load_base(base);
  TextFile src(source);
  std::size_t added = 0;
  while (!src.eof()) {
    const std::string line = src.readln();
    if (cache.cache_in_base(line, cache.cache_count)) continue;
    cache.put(cache.cache_count++, cp1251::uc(line));
    bases::append_lines(base, {line});  // as the source spells it
    ++added;
  }
  return added;
}

}  // namespace rubrikon::reference
