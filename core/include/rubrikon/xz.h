#pragma once
// Files compressed with xz (the learning corpus keeps one book a file that
// way): recognised by their magic bytes and decompressed in memory, so every
// command that loads a document takes them as they are.

#include <functional>
#include <string>
#include <string_view>

namespace rubrikon {

// True when `data` starts with the xz stream header.
bool looks_like_xz(std::string_view data);

// The decompressed bytes of every stream in `data`. A damaged or truncated
// stream throws Error naming `name` (normally the file's path) and what
// liblzma found; the result never exceeds `limit` bytes (Error beyond it),
// so a crafted file cannot take all memory.
//
// `check`, when given, sees the bytes unpacked so far each time more come
// (`from` is where the new ones start) and may throw to stop the unpacking
// there: a file that cannot be what it should be is refused before all of
// it is unpacked.
std::string xz_decompress(std::string_view data, const std::string& name, std::size_t limit = std::size_t{1} << 31,
                          const std::function<void(std::string_view unpacked, std::size_t from)>& check = {});

}  // namespace rubrikon
