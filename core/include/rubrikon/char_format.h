#pragma once
// The formatting one character carries. The passes read and set only the face;
// the rest is kept so that a document comes back as it went in.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rubrikon {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct CharFormat {
  std::string face;      // font family name, e.g. "Irmologion Breathing"
  int half_points = 24;  // size in half points (RTF \fs)
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::optional<Rgb> color;  // nullopt: the document's automatic colour
  friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

using FormatId = std::uint32_t;

// A face of the Irmologion family spelt in another letter case
// ("irmologion grave") as the family spells it ("Irmologion Grave"); any
// other face as given.
std::string_view canonical_face(std::string_view face);

// Interns formats so that a character stores a small id, and a face change on a
// run of equal characters costs one look-up.
class FormatTable {
 public:
  FormatTable();
  FormatId intern(const CharFormat& f);
  const CharFormat& get(FormatId id) const { return formats_[id]; }
  // The id of `id`'s format with another face.
  FormatId with_face(FormatId id, const std::string& face);
  std::size_t size() const { return formats_.size(); }

 private:
  struct Hash {
    std::size_t operator()(const CharFormat& f) const;
  };
  std::vector<CharFormat> formats_;
  std::unordered_map<CharFormat, FormatId, Hash> index_;
  // The last answers of with_face. A pass gives thousands of characters one
  // of a few faces, and a copy of the format and its hash for each was a
  // visible part of its time; formats never change, so an answer stays true.
  struct FaceStep {
    FormatId from = 0, to = 0;
    std::string face;
    bool used = false;
  };
  std::array<FaceStep, 8> recent_{};
  std::size_t next_recent_ = 0;
};

}  // namespace rubrikon
