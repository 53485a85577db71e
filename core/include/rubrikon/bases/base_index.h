#pragma once
// Indexes built from base files and kept until the file changes.
//
// A look-up must answer as if it had read the file from its first line at
// this very moment, lines appended since the last look-up included, but
// reading a base of 200,000 lines for every word of a text is far too slow.
// So each base gets an index built from one read of the file, and every
// look-up first makes sure that the file is still the one that was indexed.
//
// That check is one fstat() of the file, kept open since it was read: a
// change of size, modification or change time, or a link count of 0 means the
// content changed, the file was deleted, renamed or replaced by another
// (renaming or deleting a file changes its change time; replacing it drops
// its last link). Our own LineWriter also counts its writes, so a change too
// quick for the file system's clock is seen as well. What fstat() cannot see,
// the path coming to name another file because a folder above it was renamed,
// a stat() of the path catches; that runs at most every 100 ms, since a path
// look-up costs twice an fstat().
//
// How often fstat() runs:
//   - outside a pass, at every look-up: a change made by anyone between two
//     look-ups is seen by the second;
//   - while a LookupPass is open on the calling thread (the automatic stages
//     open one around their walk over the text), at the first look-up of each
//     base in the pass and then at most every kPassRecheckMs: a pass looks up
//     every word of a text, and an fstat() per word was a large part of its
//     time. Our own writes, to any file, are still seen at the next look-up,
//     since the write count is looked at every time; only a change made by
//     another process may wait, and at most kPassRecheckMs.
//
// A file that has gone away fails the look-up with "File not found", as
// reading it would.

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace rubrikon::bases_detail {
class BaseImage;
}

namespace rubrikon::bases {

struct FileStamp {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0, ctime_ns = 0;
  std::uint64_t links = 0;
  std::uint64_t generation = 0;  // our own writes to this path
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Called by every writer of ours after it has changed the file at `path`.
void note_written(const std::string& path);

inline constexpr int kPassRecheckMs = 50;

// Marks the calling thread as running a pass, for as long as it lives (see
// above). Passes may nest; each one examines every base again at its first
// look-up.
class LookupPass {
 public:
  LookupPass();
  ~LookupPass();
  LookupPass(const LookupPass&) = delete;
  LookupPass& operator=(const LookupPass&) = delete;

 private:
  std::uint64_t outer_;
};

// How many times a base file was examined with fstat(), all files together
// (for tests of the rule above).
std::uint64_t file_checks();

// What a look-up in a pass may take on trust: the file was found current in
// pass `pass` at a moment when our writes stood at `writes`, and needs no
// fstat() before `until_ns` (a coarse monotonic clock) while both hold.
struct PassTrust {
  std::uint64_t pass = 0;  // 0: none
  std::uint64_t writes = 0;
  std::int64_t until_ns = 0;
};
// True while `t` holds on the calling thread: a pass is open, it is the pass
// of `t`, none of our writes came since, and the interval has not run out.
bool trusted(const PassTrust& t);

// A base file held open since it was read, with its stamp at that moment.
class WatchedFile {
 public:
  WatchedFile() = default;
  WatchedFile(WatchedFile&& o) noexcept { *this = std::move(o); }
  WatchedFile& operator=(WatchedFile&& o) noexcept;
  ~WatchedFile();

  // Opens and reads the file at `path`. Throws the input/output error.
  static WatchedFile read(const std::string& path, std::string& data);
  // Opens the file and stamps it without reading it (`st`, if given, gets
  // its fstat()), for an index that may come from the compiled image.
  static WatchedFile open(const std::string& path, struct stat* st = nullptr);
  // Reads the whole of a file opened by open() and stamps it anew, as read()
  // does (`st`, if given, gets the fstat() taken after the read).
  void read_all(const std::string& path, std::string& data, struct stat* st = nullptr);
  int fd() const { return fd_; }
  // The stamp as of the read: a size of -1 when the file changed meanwhile.
  const FileStamp& stamp() const { return stamp_; }

  // True while the file at `path` still has the content that was read.
  // Throws the input/output error when the file can no longer be examined.
  bool current(const std::string& path);
  // What current() would take on trust after its last check or the read:
  // exactly the condition under which it answers without an fstat().
  PassTrust trust() const;

 private:
  int fd_ = -1;
  FileStamp stamp_;
  std::uint64_t writes_seen_ = 0;   // the count of all our writes when last checked
  std::uint64_t pass_checked_ = 0;  // the pass of the last fstat(); 0: none
  std::int64_t checked_ns_ = 0;     // the time of the last fstat()
  std::int64_t path_checked_ns_ = 0;
};

// A number no other IndexCache of the process has had.
std::uint64_t next_cache_id();

// How an index is kept in the compiled image of the bases: `kind` names its
// layout (a section of another kind is never read as this one); `save`
// writes it, `load` reads it back (nullopt: the payload is not a whole
// index of this layout).
template <class Index>
struct CompiledForm {
  std::string kind;
  std::function<std::string(const Index&)> save;
  std::function<std::optional<Index>(const std::string& path, std::string_view payload)> load;
  // Told of every index taken, built or loaded, with the file's fstat().
  std::function<void(const std::string& path, const Index&, const struct stat&)> taken;
};

// The image's compiled form of the file `path` opened as `file` (fstat()
// `st`), or nullopt; the hash the image keeps of a file's bytes; and the
// keeping of a form just built from `size` bytes of that hash.
std::optional<std::string_view> image_find(bases_detail::BaseImage* image, const std::string& path,
                                           std::string_view kind, const WatchedFile& file, const struct stat& st);
std::uint64_t image_hash(std::string_view bytes);
void image_put(bases_detail::BaseImage* image, const std::string& path, std::string_view kind, const struct stat& st,
               std::size_t size, std::uint64_t hash, std::string payload);

// One index of type Index per path, rebuilt by `build` whenever the file has
// changed. Safe to use from several threads; an index handed out is never
// changed, only replaced.
template <class Index>
class IndexCache {
 public:
  using Builder = std::function<Index(const std::string& path, std::string data)>;
  explicit IndexCache(Builder build) : build_(std::move(build)), id_(next_cache_id()) {}
  // The same, taking an index from `image` (when not null) while it holds
  // one made from the file as it is, and giving it every index built.
  // `image` may be null: then only `compiled.taken` is used.
  IndexCache(Builder build, CompiledForm<Index> compiled, bases_detail::BaseImage* image)
      : build_(std::move(build)), compiled_(std::move(compiled)), image_(image), id_(next_cache_id()) {}

  std::shared_ptr<const Index> get(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return get_locked(path).index;
  }

  // The index of the file `name` in `base_dir` (which ends in a slash), by
  // the same rule as get(path). Inside a pass, the thread keeps the last
  // answer for each base with what the file check would take on trust, and
  // while that holds it answers without the lock, the path and the map: a
  // pass looks up every word of a text. The reference stays valid until the
  // thread's next look-up in this cache.
  const std::shared_ptr<const Index>& get(const std::string& base_dir, std::string_view name) {
    thread_local Memo memos[kMemos];
    for (Memo& m : memos)
      if (m.cache == id_ && m.name == name && m.base_dir == base_dir && trusted(m.trust)) return m.index;
    thread_local std::string path;
    path.assign(base_dir);
    path.append(name);
    std::lock_guard<std::mutex> lock(mutex_);
    const Slot& slot = get_locked(path);
    // The memo of this base, else the one least recently refilled.
    Memo* m = &memos[0];
    for (Memo& c : memos) {
      if (c.cache == id_ && c.name == name && c.base_dir == base_dir) {
        m = &c;
        break;
      }
      if (c.filled < m->filled) m = &c;
    }
    m->cache = id_;
    m->name = name;
    m->base_dir = base_dir;
    m->trust = slot.file.trust();
    m->index = slot.index;
    m->filled = ++memo_fills_;
    return m->index;
  }

  // How many times an index was built; lets tests see that nothing is re-read
  // needlessly.
  std::uint64_t builds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return builds_;
  }

 private:
  struct Slot {
    WatchedFile file;
    std::shared_ptr<const Index> index;
  };
  // A thread's last answer for one base (see get(base_dir, name)).
  struct Memo {
    std::uint64_t cache = 0;  // the cache's id: a cache made where a closed one was is another
    std::string_view name;    // one of the constant base names
    std::string base_dir;
    PassTrust trust;
    std::shared_ptr<const Index> index;
    std::uint64_t filled = 0;
  };
  static constexpr int kMemos = 6;

  const Slot& get_locked(const std::string& path) {
    auto it = slots_.find(path);
    if (it == slots_.end()) it = slots_.emplace(path, Slot{}).first;
    Slot& slot = it->second;
    if (slot.index && slot.file.current(path)) return slot;
    struct stat st {};
    WatchedFile file = WatchedFile::open(path, &st);
    if (image_) {
      if (const auto payload = image_find(image_, path, compiled_.kind, file, st)) {
        if (auto loaded = compiled_.load(path, *payload)) {
          slot.index = std::make_shared<const Index>(std::move(*loaded));
          slot.file = std::move(file);
          if (compiled_.taken) compiled_.taken(path, *slot.index, st);
          return slot;
        }
      }
    }
    std::string data;
    file.read_all(path, data, &st);
    const std::size_t size = data.size();
    const std::uint64_t hash = image_ ? image_hash(data) : 0;
    auto index = std::make_shared<const Index>(build_(path, std::move(data)));
    if (file.stamp().size >= 0) {
      if (image_) image_put(image_, path, compiled_.kind, st, size, hash, compiled_.save(*index));
      if (compiled_.taken) compiled_.taken(path, *index, st);
    }
    slot.index = std::move(index);
    slot.file = std::move(file);
    ++builds_;
    return slot;
  }
  Builder build_;
  CompiledForm<Index> compiled_;
  bases_detail::BaseImage* image_ = nullptr;
  const std::uint64_t id_;
  mutable std::mutex mutex_;
  std::map<std::string, Slot, std::less<>> slots_;
  std::uint64_t builds_ = 0;
  std::uint64_t memo_fills_ = 0;  // under mutex_
};

}  // namespace rubrikon::bases
