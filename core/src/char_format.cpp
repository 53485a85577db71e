#include "rubrikon/char_format.h"

#include <array>
#include <string_view>

#include "rubrikon/cp1251.h"

namespace rubrikon {

namespace {

// The faces of the Irmologion family as the fonts name themselves. The
// passes build face names from base lines, and a base edited or re-cased by
// hand would otherwise give "Irmologion grave" beside "Irmologion Grave".
constexpr std::array<std::string_view, 10> kCanonicalFaces = {
    "Irmologion",           "Irmologion Breathing",      "Irmologion Acute",
    "Irmologion Grave",     "Irmologion Circumflex",     "Irmologion BrthAcute",
    "Irmologion BrthGrave", "Irmologion BrthCircumflex", "Irmologion SimplexTitled",
    "Irmologion Erok",
};

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (cp1251::upper(static_cast<std::uint8_t>(a[i])) != cp1251::upper(static_cast<std::uint8_t>(b[i]))) return false;
  return true;
}

}  // namespace

std::string_view canonical_face(std::string_view face) {
  for (const std::string_view known : kCanonicalFaces)
    if (equal_ignoring_case(face, known)) return known;
  return face;
}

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
  for (const FaceStep& r : recent_)
    if (r.used && r.from == id && r.face == face) return r.to;
  CharFormat f = formats_[id];
  f.face = face;
  const FormatId to = intern(f);
  recent_[next_recent_++ % recent_.size()] = FaceStep{id, to, face, true};
  return to;
}

}  // namespace rubrikon
