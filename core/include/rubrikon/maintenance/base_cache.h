#pragma once
// The internal cache: one whole base in memory, every line upper-cased, while
// one sort or link works on it; afterwards written back in lower case.
//
// Sorting and linking ask, for every line, "is this line among the first n
// lines of the cache?". Answering by a scan makes a pass quadratic, so each
// distinct line is also kept in a hash index together with the lowest index
// at which it stands: the question is one probe, and its answer is exactly
// that of the scan for every n. The cache has no fixed capacity; a base of
// any length is held whole.
//
// One operation owns one BaseCache; it is not shared between threads.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace rubrikon::maintenance {

class BaseCache {
 public:
  BaseCache();
  ~BaseCache();
  BaseCache(BaseCache&&) noexcept;
  BaseCache& operator=(BaseCache&&) noexcept;

  // Replaces the lines with those of the base at `path` (by the base-file line
  // rules), each upper-cased. Throws rubrikon::Error ("File not found" ...)
  // with the path; a failed load leaves the cache as it was.
  void cache_load_base(const std::string& path);

  // Whether the upper-cased `line` equals one of the lines 0 .. n-1; an n past
  // cache_count() means all lines, n = 0 finds nothing.
  bool cache_in_base(std::string_view line, std::size_t n) const;

  // Replaces the file at `path` with lines 0 .. cache_count()-1, each
  // lower-cased and ended with CR LF. The new content is written beside the
  // file and renamed over it, so a failure leaves the old file whole. Throws
  // rubrikon::Error with the path.
  void cache_write(const std::string& path) const;

  std::size_t cache_count() const;
  // Valid until the cache is loaded again or destroyed.
  std::string_view line(std::size_t i) const;

  // Puts the upper-cased `line` at index cache_count().
  void add_line(std::string_view line);
  // Puts a copy of line `from` at index `to`, over the line that stood there.
  void copy_line(std::size_t from, std::size_t to);
  // Keeps lines 0 .. n-1 and forgets the rest.
  void truncate(std::size_t n);

 private:
  struct Lines;
  std::unique_ptr<Lines> lines_;
};

}  // namespace rubrikon::maintenance
