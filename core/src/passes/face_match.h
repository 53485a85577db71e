#pragma once
// Shared by the rule passes: the face names they write, and a memoised
// "does this character's face name contain X (compared upper-cased)" test.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "rubrikon/cp1251.h"
#include "rubrikon/working_text.h"

namespace rubrikon::passes_detail {

inline const std::string kFacePlain = "Irmologion";
inline const std::string kFaceBreathing = "Irmologion Breathing";
inline const std::string kFaceTitled = "Irmologion SimplexTitled";

inline bool contains_upper(std::string_view face, std::string_view upper_needle) {
  return cp1251::uc(face).find(upper_needle) != std::string::npos;
}

// A pass asks this for many characters but a text has few distinct formats, so
// the answer is kept per FormatId: the format table only grows and an interned
// format never changes its face, so an answer never goes stale.
class FaceContains {
 public:
  // Needles in upper case; the test is true when the face contains any of them.
  FaceContains(std::initializer_list<std::string_view> upper_needles)
      : needles_(upper_needles.begin(), upper_needles.end()) {}

  bool operator()(const WorkingText& text, int pos) {
    const FormatId id = text.format_id_at(pos);
    if (id >= memo_.size()) memo_.resize(id + 1, kUnknown);
    if (memo_[id] == kUnknown) {
      const std::string face = cp1251::uc(text.face_at(pos));
      memo_[id] = kNo;
      for (const auto& n : needles_)
        if (face.find(n) != std::string::npos) memo_[id] = kYes;
    }
    return memo_[id] == kYes;
  }

 private:
  static constexpr std::int8_t kUnknown = -1, kNo = 0, kYes = 1;
  std::vector<std::string_view> needles_;
  std::vector<std::int8_t> memo_;
};

}  // namespace rubrikon::passes_detail
