#include "rubrikon/zip_archive.h"

#include <zip.h>

#include <memory>
#include <set>

#include "rubrikon/error.h"

namespace rubrikon::zip {
namespace {

std::string zip_text(zip_error_t* e) {
  const char* s = zip_error_strerror(e);
  return s ? s : "unknown zip error";
}

struct ErrorGuard {
  zip_error_t e;
  ErrorGuard() { zip_error_init(&e); }
  ~ErrorGuard() { zip_error_fini(&e); }
};

struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

}  // namespace

std::string write_archive(const std::vector<Member>& members) {
  ErrorGuard err;
  // The source keeps the archive's bytes after zip_close: it is kept alive
  // past it and read back.
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &err.e);
  if (!buffer) throw Error("Cannot make a zip archive: " + zip_text(&err.e));
  zip_source_keep(buffer);
  struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
  };
  std::unique_ptr<zip_source_t, SourceFree> keep(buffer);

  Archive archive(zip_open_from_source(buffer, ZIP_TRUNCATE, &err.e));
  if (!archive) throw Error("Cannot make a zip archive: " + zip_text(&err.e));
  std::set<std::string> names;
  for (const Member& m : members) {
    if (!names.insert(m.name).second) throw Error("Two members of a zip archive named " + m.name);
    // The data outlives zip_close (members is the caller's), so libzip reads it in place.
    zip_source_t* src = zip_source_buffer(archive.get(), m.data.data(), m.data.size(), 0);
    if (!src) throw Error("Cannot add " + m.name + " to a zip archive: " + zip_strerror(archive.get()));
    const zip_int64_t index = zip_file_add(archive.get(), m.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(src);
      throw Error("Cannot add " + m.name + " to a zip archive: " + zip_strerror(archive.get()));
    }
    const auto i = static_cast<zip_uint64_t>(index);
    // A fixed time, so that one document always gives the same bytes.
    zip_file_set_dostime(archive.get(), i, 0, (1u << 5) | 1u, 0);  // 1980-01-01 00:00
    if (zip_set_file_compression(archive.get(), i, m.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) < 0)
      throw Error("Cannot set the compression of " + m.name + ": " + zip_strerror(archive.get()));
  }
  if (zip_close(archive.get()) < 0)
    throw Error(std::string("Cannot write a zip archive: ") + zip_strerror(archive.get()));
  archive.release();  // closed: zip_close freed it

  if (zip_source_open(buffer) < 0) throw Error("Cannot read back a zip archive: " + zip_text(zip_source_error(buffer)));
  std::string bytes;
  char chunk[1 << 16];
  for (;;) {
    const zip_int64_t n = zip_source_read(buffer, chunk, sizeof chunk);
    if (n < 0) {
      zip_source_close(buffer);
      throw Error("Cannot read back a zip archive: " + zip_text(zip_source_error(buffer)));
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  zip_source_close(buffer);
  return bytes;
}

std::vector<Member> read_archive(std::string_view bytes, const std::string& name, std::size_t limit) {
  // libzip opens no bytes at all as an empty archive; a file is never one.
  if (bytes.empty()) throw Error("Not a zip archive: the file is empty", name);
  ErrorGuard err;
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err.e);
  if (!src) throw Error("Not a zip archive: " + zip_text(&err.e), name);
  Archive archive(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err.e));
  if (!archive) {
    zip_source_free(src);
    // A file cut short has lost its directory at the end: libzip says only
    // that it is no zip archive.
    const std::string why = zip_error_code_zip(&err.e) == ZIP_ER_NOZIP ? "damaged or cut short" : zip_text(&err.e);
    throw Error("Not a zip archive: " + why, name);
  }
  std::vector<Member> out;
  std::size_t total = 0;  // what the members unpack to, in all
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), index, 0, &st) < 0)
      throw Error(std::string("Damaged zip archive: ") + zip_strerror(archive.get()), name);
    Member m;
    m.name = st.name ? st.name : "";
    m.stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > limit - total)
      throw Error("A member of the zip archive is too large: " + m.name, name);
    total += static_cast<std::size_t>(st.size);
    zip_file_t* f = zip_fopen_index(archive.get(), index, 0);
    if (!f) throw Error("Damaged zip archive: " + m.name + ": " + zip_strerror(archive.get()), name);
    m.data.resize(static_cast<std::size_t>(st.size));
    const zip_int64_t got = zip_fread(f, m.data.data(), st.size);
    const bool short_read = got < 0 || static_cast<zip_uint64_t>(got) != st.size;
    std::string why = short_read ? zip_file_strerror(f) : "";
    // zip_fclose checks the CRC of what was read.
    const int closed = zip_fclose(f);
    if (short_read || closed != 0)
      throw Error("Damaged zip archive: " + m.name + (why.empty() ? "" : ": " + why), name);
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace rubrikon::zip
