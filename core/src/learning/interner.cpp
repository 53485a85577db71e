/*
 * Numbers distinct strings through a hash table laid over one byte arena. intern() and find()
 * probe slot by slot from the hash's low bits until they meet a match or a free slot, and grow()
 * keeps at least half the slots free so that a probe ends. Adding a string may move the arena,
 * which invalidates views from at().
 */
#include "learning/interner.h"

#include <algorithm>
#include <functional>

namespace rubrikon::learning_detail {

namespace {

std::uint64_t hash_of(std::string_view s) { return std::hash<std::string_view>{}(s); }

// The hash's top half, kept in a slot beside the number: most strings that
// differ are told apart without comparing them.
std::uint32_t tag_of(std::uint64_t h) { return static_cast<std::uint32_t>(h >> 32); }

}  // namespace

std::uint32_t Interner::find(std::string_view s) const {
  if (slots_.empty()) return kNone;
  const std::uint64_t h = hash_of(s);
  // The size is a power of two, so the mask also wraps the probe: with 64 slots, 63 is followed by
  // 0.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) return kNone;
    const auto id = static_cast<std::uint32_t>(slot) - 1;
    if (static_cast<std::uint32_t>(slot >> 32) == tag_of(h) && at(id) == s) return id;
  }
}

std::uint32_t Interner::intern(std::string_view s) {
  // With 64 slots, 32 strings fit; the next call doubles the table.
  if ((size() + 1) * 2 > slots_.size()) grow();
  const std::uint64_t h = hash_of(s);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) {
      const std::uint32_t id = size();
      bytes_.append(s);
      // begin_ also holds the end of the last string: "ab" and "c" give {0, 2, 3}.
      begin_.push_back(bytes_.size());
      slots_[i] = (static_cast<std::uint64_t>(tag_of(h)) << 32) | (id + 1);
      return id;
    }
    const auto id = static_cast<std::uint32_t>(slot) - 1;
    if (static_cast<std::uint32_t>(slot >> 32) == tag_of(h) && at(id) == s) return id;
  }
}

void Interner::grow() {
  std::vector<std::uint64_t> slots(std::max<std::size_t>(64, slots_.size() * 2), 0);
  const std::size_t mask = slots.size() - 1;
  // Numbers stay as they were; only slot positions change. The strings are known to differ, so
  // none are compared.
  for (std::uint32_t id = 0; id < size(); ++id) {
    const std::uint64_t h = hash_of(at(id));
    std::size_t i = h & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = (static_cast<std::uint64_t>(tag_of(h)) << 32) | (id + 1);
  }
  slots_ = std::move(slots);
}

}  // namespace rubrikon::learning_detail
