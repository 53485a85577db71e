#pragma once
// The compiled image of a database's bases: the indexes the look-ups build
// from the text files, stored in one file so that the next process reads
// them in one go instead of parsing the bases again.
//
// The text files stay the only thing anyone edits; the image is a cache of
// what they compile to. Each of its sections is the compiled form of one
// file together with that file's stamp when it was compiled: its device,
// inode, size, modification and change times, and a hash of its bytes. A
// section is used only while the file still has that stamp. Where the times
// differ but the size does not (a copied or touched file), the bytes are
// hashed, and an equal hash keeps the section; so does a file compiled
// within kSettleNs of its last change, whose later same-size rewrite the
// file system's clock might not show. Anything else rebuilds from the text:
// a damaged image (its closing hash does not match), one written by another
// version of the program, a section that cannot be read.
//
// The image is ".rubrikon.image" beside the bases, or, when the directory
// cannot be written, a file under $XDG_CACHE_HOME/rubrikon/ (~/.cache by
// default) named by a hash of the directory's real path. It is written whole
// to a temporary file and renamed over the old one, so a reader never sees
// half an image; two processes writing at once leave one whole image.

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rubrikon::bases_detail {

inline constexpr const char* kImageName = ".rubrikon.image";
// How long after a file's last change its stamp is taken on trust.
inline constexpr std::int64_t kSettleNs = 2'000'000'000;

std::uint64_t bytes_hash(std::string_view bytes);

// Appends values to a section's payload. Arrays start at a multiple of 8
// bytes from the payload's start, and payloads at one from the image's, so
// that a reader may use them where they stand in a mapping of the image.
class ImageWriter {
 public:
  template <class T>
  void put(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    out_.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  void put_bytes(std::string_view s) {
    put(static_cast<std::uint64_t>(s.size()));
    out_.append(s);
  }
  template <class T>
  void put_array(const T* data, std::size_t n) {
    static_assert(std::is_trivially_copy_constructible_v<T> && std::is_trivially_destructible_v<T>);
    put(static_cast<std::uint64_t>(n));
    align();
    out_.append(reinterpret_cast<const char*>(data), n * sizeof(T));
  }
  template <class T>
  void put_vector(const std::vector<T>& v) {
    put_array(v.data(), v.size());
  }
  void align() { out_.resize((out_.size() + 7) / 8 * 8, '\0'); }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// Reads a payload back; any read past its end marks it failed (and gives
// zeros), so a section cut short is never taken for a whole one.
class ImageReader {
 public:
  explicit ImageReader(std::string_view in) : in_(in) {}
  template <class T>
  T get() {
    static_assert(std::is_trivially_copyable_v<T>);
    T v{};
    if (!take(sizeof v)) return v;
    std::memcpy(&v, in_.data() + at_ - sizeof v, sizeof v);
    return v;
  }
  std::string get_bytes() { return std::string(get_bytes_view()); }
  // The bytes where they stand in the payload: valid as long as it.
  std::string_view get_bytes_view() {
    const auto n = get<std::uint64_t>();
    if (!take(n)) return {};
    return in_.substr(at_ - n, n);
  }
  template <class T>
  std::vector<T> get_vector() {
    static_assert(std::is_trivially_copy_constructible_v<T> && std::is_trivially_destructible_v<T>);
    const auto n = get<std::uint64_t>();
    align();
    if (n > in_.size() / sizeof(T) || !take(n * sizeof(T))) return {};
    std::vector<T> v(n);
    if (n) std::memcpy(static_cast<void*>(v.data()), in_.data() + at_ - n * sizeof(T), n * sizeof(T));
    return v;
  }
  // An array where it stands in the payload, without a copy: valid as long
  // as the payload; empty when the payload is cut short or the array is not
  // aligned for T in memory.
  template <class T>
  std::span<const T> get_view() {
    static_assert(std::is_trivially_copy_constructible_v<T> && std::is_trivially_destructible_v<T>);
    const auto n = get<std::uint64_t>();
    align();
    if (n > in_.size() / sizeof(T) || !take(n * sizeof(T))) return {};
    const char* at = in_.data() + at_ - n * sizeof(T);
    if (reinterpret_cast<std::uintptr_t>(at) % alignof(T) != 0) {
      ok_ = false;
      return {};
    }
    return {reinterpret_cast<const T*>(at), static_cast<std::size_t>(n)};
  }
  void align() {
    const std::size_t to = (at_ + 7) / 8 * 8;
    if (to > in_.size()) {
      ok_ = false;
      return;
    }
    at_ = to;
  }
  // True when every read so far was whole and nothing is left over.
  bool whole() const { return ok_ && at_ == in_.size(); }
  bool ok() const { return ok_; }

 private:
  bool take(std::uint64_t n) {
    if (!ok_ || n > in_.size() - at_) {
      ok_ = false;
      return false;
    }
    at_ += n;
    return true;
  }
  std::string_view in_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

class BaseImage {
 public:
  // `dir` ends in '/' (empty: the current directory). Nothing is read until
  // the first find().
  explicit BaseImage(std::string dir);
  ~BaseImage();
  BaseImage(const BaseImage&) = delete;
  BaseImage& operator=(const BaseImage&) = delete;

  // The compiled form `kind` of the file `name`, opened as `fd` with fstat()
  // `st`, when the image holds one made from the file as it is. The view
  // stays valid as long as the image.
  std::optional<std::string_view> find(std::string_view name, std::string_view kind, int fd, const struct stat& st);
  // Keeps the compiled form of `name` made from `size` bytes whose
  // bytes_hash is `hash`, which the file had with fstat() `st` (taken after
  // they were read).
  void put(std::string_view name, std::string_view kind, const struct stat& st, std::size_t size, std::uint64_t hash,
           std::string payload);
  // Writes the image when something was put since it was read. Errors are
  // swallowed: the image only saves time.
  void save();

  // Where the image is read and written (for tests).
  std::string path() const;
  // Sections taken from the image so far (for tests).
  std::uint64_t loads() const;

 private:
  struct Source {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, mtime_ns = 0, ctime_ns = 0;
    std::uint64_t hash = 0;
    std::int64_t compiled_ns = 0;  // the file system's clock when the section was made
  };
  struct Section {
    Source source;
    std::string kind;
    std::string owned;         // a section made by this process
    std::string_view payload;  // into `owned` or the mapping
    std::uint64_t payload_hash = 0;
    bool checked = false;  // the payload's hash was found right
  };
  void load_locked();

  mutable std::mutex mutex_;
  std::string dir_;
  std::string path_;  // worked out at the first use
  bool loaded_ = false;
  bool changed_ = false;
  std::uint64_t loads_ = 0;
  const char* map_ = nullptr;  // the image read, mapped
  std::size_t map_size_ = 0;
  std::map<std::string, Section, std::less<>> sections_;
};

}  // namespace rubrikon::bases_detail
