#include "bases/base_image.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <nmmintrin.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "rubrikon/signal_cleanup.h"
#include "rubrikon/version.h"

namespace rubrikon::bases_detail {

namespace {

constexpr std::string_view kMagic = "RUBRIKON-IMAGE 2\n";

std::int64_t ns_of(const struct timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

std::int64_t realtime_ns() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return ns_of(ts);
}

// The bytes of the file open as `fd`, from its start.
bool read_fd(int fd, std::string& out) {
  out.clear();
  char buf[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
}

// Written beside `path` and renamed over it: a reader sees the old image or
// the new one, whole. No fsync: an image cut short by a crash fails its
// closing hash and is rebuilt. Returns errno, 0 on success.
int write_whole(const std::string& path, std::string_view data) {
  const auto slash = path.rfind('/');
  std::string tmp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".rubrikon-image-XXXXXX";
  int fd = -1, made = 0;
  // A signal that ends the program while the image is written removes it.
  const RemovedOnSignal tmp_on_signal(tmp, [&] {
    fd = ::mkstemp(tmp.data());
    made = errno;
    return fd >= 0;
  });
  if (fd < 0) return made;
  // Readable as the bases are: another user of a shared database reads it.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, static_cast<mode_t>(0666 & ~mask));
  const char* p = data.data();
  std::size_t left = data.size();
  int e = 0;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      e = errno;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && e == 0) e = errno;
  if (e == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) e = errno;
  if (e != 0) ::unlink(tmp.c_str());
  return e;
}

// $XDG_CACHE_HOME/rubrikon, or ~/.cache/rubrikon; empty when neither helps.
std::string cache_dir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/rubrikon";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.cache/rubrikon";
  return {};
}

std::string hex(std::uint64_t v) {
  static const char digits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = digits[v & 15];
  return s;
}

// The image of a directory that cannot be written: named by its real path.
std::string cached_image_path(const std::string& dir) {
  const std::string base = cache_dir();
  if (base.empty()) return {};
  char resolved[PATH_MAX];
  const std::string real = ::realpath(dir.empty() ? "." : dir.c_str(), resolved) ? resolved : dir;
  return base + "/" + hex(bytes_hash(real)) + ".image";
}

}  // namespace

namespace {

// CRC-32C in four lanes of eight bytes each, by the processor's instruction
// where it has one, else by table (the same values): the image's sections
// are checked whenever they are taken, and the check must cost next to
// nothing beside reading them.
std::array<std::uint32_t, 256> crc_table() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = c & 1 ? (c >> 1) ^ 0x82F63B78u : c >> 1;
    t[i] = c;
  }
  return t;
}

void lanes_by_table(const char* p, std::size_t blocks, std::uint32_t* c) {
  static const auto t = crc_table();
  for (std::size_t i = 0; i < blocks; ++i)
    for (int k = 0; k < 4; ++k) {
      std::uint64_t w;
      std::memcpy(&w, p + 32 * i + 8 * k, 8);
      for (int b = 0; b < 8; ++b, w >>= 8) c[k] = t[(c[k] ^ w) & 0xFF] ^ (c[k] >> 8);
    }
}

__attribute__((target("sse4.2"))) void lanes_by_instruction(const char* p, std::size_t blocks, std::uint32_t* c) {
  for (std::size_t i = 0; i < blocks; ++i) {
    std::uint64_t w[4];
    std::memcpy(w, p + 32 * i, 32);
    for (int k = 0; k < 4; ++k) c[k] = static_cast<std::uint32_t>(_mm_crc32_u64(c[k], w[k]));
  }
}

}  // namespace

std::uint64_t bytes_hash(std::string_view s) {
  static const bool instruction = __builtin_cpu_supports("sse4.2");
  std::uint32_t c[4] = {0x9e3779b9u, 0x85ebca6bu, 0xc2b2ae35u, 0x27d4eb2fu};
  const std::size_t blocks = s.size() / 32;
  (instruction ? lanes_by_instruction : lanes_by_table)(s.data(), blocks, c);
  char tail[32] = {};
  std::memcpy(tail, s.data() + 32 * blocks, s.size() - 32 * blocks);
  lanes_by_table(tail, 1, c);
  std::uint64_t x =
      (std::uint64_t{c[0]} << 32 | c[1]) ^ ((std::uint64_t{c[2]} << 32 | c[3]) * 0x9e3779b97f4a7c15ull) ^ s.size();
  x ^= x >> 31;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 29;
  return x;
}

BaseImage::BaseImage(std::string dir) : dir_(std::move(dir)) {}

BaseImage::~BaseImage() {
  if (map_) ::munmap(const_cast<char*>(map_), map_size_);
}

std::string BaseImage::path() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return path_.empty() ? dir_ + kImageName : path_;
}

std::uint64_t BaseImage::loads() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return loads_;
}

namespace {

// The image file mapped whole; nullptr when it cannot be.
const char* map_file(const std::string& path, std::size_t& size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* p = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    size = static_cast<std::size_t>(st.st_size);
    p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  }
  ::close(fd);
  return p == MAP_FAILED ? nullptr : static_cast<const char*>(p);
}

}  // namespace

// The image: kMagic, the length of the table of sections, the table, its
// hash, then the sections' payloads, each at a multiple of 8 bytes and with
// its own hash in the table, checked when the section is first taken.
void BaseImage::load_locked() {
  loaded_ = true;
  const std::string beside = dir_ + kImageName;
  path_ = beside;
  std::size_t size = 0;
  const char* map = map_file(beside, size);
  if (!map) {
    const std::string cached = cached_image_path(dir_);
    if (!cached.empty() && (map = map_file(cached, size))) path_ = cached;
  }
  if (!map) return;
  map_ = map;
  map_size_ = size;
  const std::string_view data(map, size);
  if (data.size() < kMagic.size() + 16 || data.substr(0, kMagic.size()) != kMagic) return;
  std::uint64_t table_size;
  std::memcpy(&table_size, data.data() + kMagic.size(), 8);
  const std::size_t table_at = kMagic.size() + 8;
  if (table_size > data.size() - table_at - 8) return;
  const std::string_view table = data.substr(table_at, static_cast<std::size_t>(table_size));
  std::uint64_t table_hash;
  std::memcpy(&table_hash, data.data() + table_at + table_size, 8);
  if (table_hash != bytes_hash(table)) return;  // damaged
  ImageReader r(table);
  if (r.get_bytes() != version()) return;  // another version of the program
  std::map<std::string, Section, std::less<>> sections;
  for (auto n = r.get<std::uint64_t>(); r.ok() && n > 0; --n) {
    std::string name = r.get_bytes();
    Section s;
    s.kind = r.get_bytes();
    s.source = r.get<Source>();
    const auto offset = r.get<std::uint64_t>(), length = r.get<std::uint64_t>();
    s.payload_hash = r.get<std::uint64_t>();
    if (offset % 8 != 0 || offset > data.size() || length > data.size() - offset) return;
    s.payload = data.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    sections[std::move(name)] = std::move(s);
  }
  if (!r.whole()) return;
  sections_ = std::move(sections);
}

std::optional<std::string_view> BaseImage::find(std::string_view name, std::string_view kind, int fd,
                                                const struct stat& st) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!loaded_) load_locked();
  const auto it = sections_.find(name);
  if (it == sections_.end() || it->second.kind != kind) return std::nullopt;
  Section& s = it->second;
  if (s.source.size != static_cast<std::int64_t>(st.st_size)) return std::nullopt;
  if (!s.checked) {
    if (bytes_hash(s.payload) != s.payload_hash) {
      sections_.erase(it);  // damaged: built again from the text
      return std::nullopt;
    }
    s.checked = true;
  }
  const std::int64_t m = ns_of(st.st_mtim), c = ns_of(st.st_ctim);
  const bool same = s.source.device == static_cast<std::uint64_t>(st.st_dev) &&
                    s.source.inode == static_cast<std::uint64_t>(st.st_ino) && s.source.mtime_ns == m &&
                    s.source.ctime_ns == c;
  if (!same || s.source.compiled_ns - std::max(m, c) < kSettleNs) {
    std::string bytes;
    if (!read_fd(fd, bytes) || bytes.size() != static_cast<std::size_t>(st.st_size) ||
        bytes_hash(bytes) != s.source.hash)
      return std::nullopt;
    // The same text: the section stands, stamped as the file is now.
    s.source.device = static_cast<std::uint64_t>(st.st_dev);
    s.source.inode = static_cast<std::uint64_t>(st.st_ino);
    s.source.mtime_ns = m;
    s.source.ctime_ns = c;
    s.source.compiled_ns = realtime_ns();
    changed_ = true;
  }
  ++loads_;
  return s.payload;
}

void BaseImage::put(std::string_view name, std::string_view kind, const struct stat& st, std::size_t size,
                    std::uint64_t hash, std::string payload) {
  if (static_cast<std::int64_t>(size) != static_cast<std::int64_t>(st.st_size)) return;  // changed while read
  Section s;
  s.kind = std::string(kind);
  s.source.device = static_cast<std::uint64_t>(st.st_dev);
  s.source.inode = static_cast<std::uint64_t>(st.st_ino);
  s.source.size = static_cast<std::int64_t>(st.st_size);
  s.source.mtime_ns = ns_of(st.st_mtim);
  s.source.ctime_ns = ns_of(st.st_ctim);
  s.source.hash = hash;
  s.source.compiled_ns = realtime_ns();
  s.owned = std::move(payload);
  s.payload = s.owned;
  s.payload_hash = bytes_hash(s.payload);
  s.checked = true;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!loaded_) load_locked();
  sections_[std::string(name)] = std::move(s);
  changed_ = true;
}

void BaseImage::save() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!changed_) return;
  changed_ = false;
  // The payloads follow the table; their offsets depend on its length, which
  // the offsets do not change (each is eight bytes).
  std::uint64_t payloads = 0;
  for (const auto& [name, sec] : sections_) payloads += (sec.payload.size() + 7) / 8 * 8;
  auto table_of = [&](std::uint64_t first) {
    ImageWriter w;
    w.put_bytes(version());
    w.put(static_cast<std::uint64_t>(sections_.size()));
    std::uint64_t at = first;
    for (const auto& [name, sec] : sections_) {
      w.put_bytes(name);
      w.put_bytes(sec.kind);
      w.put(sec.source);
      w.put(at);
      w.put(static_cast<std::uint64_t>(sec.payload.size()));
      w.put(sec.payload_hash);
      at += (sec.payload.size() + 7) / 8 * 8;
    }
    return w.take();
  };
  const auto first_payload = [](std::size_t table) { return (kMagic.size() + 8 + table + 8 + 7) / 8 * 8; };
  std::string table = table_of(0);
  table = table_of(first_payload(table.size()));
  std::string data(kMagic);
  data.reserve(static_cast<std::size_t>(first_payload(table.size()) + payloads));
  const std::uint64_t table_size = table.size(), table_hash = bytes_hash(table);
  data.append(reinterpret_cast<const char*>(&table_size), 8);
  data += table;
  data.append(reinterpret_cast<const char*>(&table_hash), 8);
  for (const auto& [name, sec] : sections_) {
    data.resize((data.size() + 7) / 8 * 8, '\0');
    data += sec.payload;
  }
  data.resize((data.size() + 7) / 8 * 8, '\0');

  const std::string beside = dir_ + kImageName;
  const int e = write_whole(beside, data);
  if (e == 0) {
    path_ = beside;
    return;
  }
  // A directory that exists but may not be written: the user's cache.
  if (e != EACCES && e != EPERM && e != EROFS) return;
  const std::string cached = cached_image_path(dir_);
  if (cached.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(cached).parent_path(), ec);
  if (!ec && write_whole(cached, data) == 0) path_ = cached;
}

}  // namespace rubrikon::bases_detail
