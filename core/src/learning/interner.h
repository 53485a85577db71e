#pragma once
// Strings by number, for learning's counts: each distinct string is stored
// once in an arena and known by a 32-bit number from then on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rubrikon::learning_detail {

// Strings by number: each distinct string is stored once, and numbered from
// 0 in the order it was first met. Open addressing on a power-of-two table.
class Interner {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  std::uint32_t intern(std::string_view s);
  // kNone when `s` was never interned.
  std::uint32_t find(std::string_view s) const;
  std::string_view at(std::uint32_t id) const {
    return std::string_view(bytes_).substr(begin_[id], begin_[id + 1] - begin_[id]);
  }
  std::uint32_t size() const { return static_cast<std::uint32_t>(begin_.size() - 1); }

 private:
  void grow();
  // Each slot: the string's hash in the high half, its number + 1 in the low
  // half; 0 is a free slot.
  std::vector<std::uint64_t> slots_;
  std::string bytes_;
  std::vector<std::size_t> begin_ = {0};
};

}  // namespace rubrikon::learning_detail
