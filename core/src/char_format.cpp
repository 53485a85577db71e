#include "rubrikon/char_format.h"

namespace rubrikon {

std::size_t FormatTable::Hash::operator()(const CharFormat& f) const {
  std::size_t h = std::hash<std::string>{}(f.face);
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(static_cast<std::size_t>(f.half_points));
  mix((f.bold ? 1u : 0u) | (f.italic ? 2u : 0u) | (f.underline ? 4u : 0u));
  mix(f.color ? (1u << 24 | f.color->r << 16 | f.color->g << 8 | f.color->b) : 0u);
  return h;
}

FormatTable::FormatTable() { intern(CharFormat{}); }

FormatId FormatTable::intern(const CharFormat& f) {
  if (auto it = index_.find(f); it != index_.end()) return it->second;
  const auto id = static_cast<FormatId>(formats_.size());
  formats_.push_back(f);
  index_.emplace(f, id);
  return id;
}

FormatId FormatTable::with_face(FormatId id, const std::string& face) {
  if (formats_[id].face == face) return id;
  CharFormat f = formats_[id];
  f.face = face;
  return intern(f);
}

}  // namespace rubrikon
