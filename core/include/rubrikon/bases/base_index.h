#pragma once
// Indexes built from base files and kept until the file changes.
//
// A look-up must answer as if it had read the file from its first line at
// this very moment, lines appended since the last look-up included, but
// reading a base of 200,000 lines for every word of a text is far too slow.
// So each base gets an index built from one read of the file, and every
// look-up first asks the file system whether the file is still the one that
// was indexed: same device and inode, size, modification and change time,
// and no write through our own LineWriter since. Anything else rebuilds the
// index from a fresh read. A file that has gone away fails the look-up with
// "File not found", as reading it would.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace rubrikon::bases {

struct FileStamp {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0, ctime_ns = 0;
  std::uint64_t generation = 0;  // our own writes to this path
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file at `path` now. Throws the input/output error.
FileStamp stamp_of(const std::string& path);

// The file's bytes and the stamp of exactly the file that was read.
struct StampedData {
  std::string data;
  FileStamp stamp;
};
StampedData read_stamped(const std::string& path);

// Called by every writer of ours after it has changed the file at `path`, so
// that a change too quick for the file system's clock is still seen.
void note_written(const std::string& path);

// One index of type Index per path, rebuilt by `build` whenever the file has
// changed. Safe to use from several threads; an index handed out is never
// changed, only replaced.
template <class Index>
class IndexCache {
 public:
  using Builder = std::function<Index(const std::string& path, std::string data)>;
  explicit IndexCache(Builder build) : build_(std::move(build)) {}

  std::shared_ptr<const Index> get(const std::string& path) {
    const FileStamp now = stamp_of(path);
    std::lock_guard<std::mutex> lock(mutex_);
    auto& slot = slots_[path];
    if (slot.index && slot.stamp == now) return slot.index;
    StampedData read = read_stamped(path);
    slot.index = std::make_shared<const Index>(build_(path, std::move(read.data)));
    slot.stamp = read.stamp;
    ++builds_;
    return slot.index;
  }

  // How many times an index was built; lets tests see that nothing is re-read
  // needlessly.
  std::uint64_t builds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return builds_;
  }

 private:
  struct Slot {
    FileStamp stamp;
    std::shared_ptr<const Index> index;
  };
  Builder build_;
  mutable std::mutex mutex_;
  std::map<std::string, Slot> slots_;
  std::uint64_t builds_ = 0;
};

}  // namespace rubrikon::bases
