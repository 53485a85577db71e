#include "rubrikon/xz.h"

#include <lzma.h>

#include <algorithm>
#include <cstdint>

#include "rubrikon/error.h"

namespace rubrikon {

namespace {

std::string lzma_text(lzma_ret r) {
  switch (r) {
    case LZMA_MEM_ERROR:
      return "out of memory";
    case LZMA_FORMAT_ERROR:
      return "not an xz file";
    case LZMA_OPTIONS_ERROR:
      return "unsupported xz options";
    case LZMA_DATA_ERROR:
      return "damaged xz data";
    case LZMA_BUF_ERROR:
      return "truncated xz data";
    default:
      return "xz error " + std::to_string(static_cast<int>(r));
  }
}

}  // namespace

bool looks_like_xz(std::string_view data) {
  return data.substr(0, 6) == std::string_view(
                                  "\xFD"
                                  "7zXZ\0",
                                  6);
}

std::string xz_decompress(std::string_view data, const std::string& name, std::size_t limit,
                          const std::function<void(std::string_view unpacked, std::size_t from)>& check) {
  lzma_stream s = LZMA_STREAM_INIT;
  // LZMA_CONCATENATED: a file may hold several streams one after another,
  // as `xz` writes when files are joined with cat.
  lzma_ret r = lzma_stream_decoder(&s, UINT64_MAX, LZMA_CONCATENATED);
  if (r != LZMA_OK) throw Error("Cannot read compressed file: " + lzma_text(r), name);
  struct End {
    lzma_stream* s;
    ~End() { lzma_end(s); }
  } end{&s};

  std::string out;
  out.resize(std::min<std::size_t>(limit, std::max<std::size_t>(data.size() * 8, 1 << 16)));
  s.next_in = reinterpret_cast<const std::uint8_t*>(data.data());
  s.avail_in = data.size();
  std::size_t used = 0;
  for (;;) {
    if (used == out.size()) {
      if (out.size() >= limit)
        throw Error("Cannot read compressed file: larger than " + std::to_string(limit) + " bytes", name);
      out.resize(std::min(limit, out.size() * 2));
    }
    s.next_out = reinterpret_cast<std::uint8_t*>(out.data() + used);
    s.avail_out = out.size() - used;
    r = lzma_code(&s, s.avail_in == 0 ? LZMA_FINISH : LZMA_RUN);
    const std::size_t before = used;
    used = out.size() - s.avail_out;
    if (check && used > before) check(std::string_view(out.data(), used), before);
    if (r == LZMA_STREAM_END) break;
    if (r != LZMA_OK) throw Error("Cannot read compressed file: " + lzma_text(r), name);
  }
  out.resize(used);
  return out;
}

}  // namespace rubrikon
