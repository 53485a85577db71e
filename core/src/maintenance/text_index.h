#pragma once
// The membership machinery of sorting and linking: "is this line among those
// kept so far?" is asked once per line of a base that may hold millions, so
// it must be one probe into flat memory, not a walk through allocated nodes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace rubrikon::maintenance {

// Byte tables for mapping while storing: the code page's case mapping, read
// once so the per-byte work is an array look-up.
const std::uint8_t* upper_table();
const std::uint8_t* lower_table();

// Texts that never move once stored, so views into them stay valid as long
// as the pool lives. Nothing is freed before that.
class TextPool {
 public:
  // Stores `text`, each byte mapped through `table` when one is given.
  std::string_view store(std::string_view text, const std::uint8_t* table = nullptr);

 private:
  static constexpr std::size_t kBlock = 1 << 20;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t left_ = 0;
};

// A hash index from text to a number. Keys are views whose bytes the caller
// keeps alive and unchanged while they are in the index. Open addressing with
// linear probing; erasing shifts the following entries back, so there are no
// tombstones and probes stay short.
class TextIndex {
 public:
  void reserve(std::size_t entries);
  // The number stored for `key`, or nullptr; valid until the next insert or erase.
  std::size_t* find(std::string_view key);
  const std::size_t* find(std::string_view key) const;
  // Adds key -> value unless the key is present; returns whether it was added.
  bool insert(std::string_view key, std::size_t value);
  void erase(std::string_view key);
  std::size_t size() const { return size_; }

 private:
  struct Slot {
    const char* data = nullptr;
    std::uint32_t length = 0;
    std::uint32_t hash = 0;
    std::size_t value = kEmpty;
  };
  static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);

  static std::uint32_t hash_of(std::string_view key);
  // The slot holding `key`, or the empty slot where it would go.
  std::size_t locate(std::string_view key, std::uint32_t hash) const;
  void rebuild(std::size_t capacity);

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace rubrikon::maintenance
