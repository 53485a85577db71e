#include "maintenance/text_index.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "rubrikon/cp1251.h"

namespace rubrikon::maintenance {

namespace {

template <std::uint8_t (*Map)(std::uint8_t)>
const std::uint8_t* table() {
  static const std::array<std::uint8_t, 256> t = [] {
    std::array<std::uint8_t, 256> a{};
    for (int b = 0; b < 256; ++b) a[b] = Map(static_cast<std::uint8_t>(b));
    return a;
  }();
  return t.data();
}

constexpr std::size_t kMinCapacity = 16;

}  // namespace

const std::uint8_t* upper_table() { return table<cp1251::upper>(); }
const std::uint8_t* lower_table() { return table<cp1251::lower>(); }

std::string_view TextPool::store(std::string_view text, const std::uint8_t* map) {
  if (text.size() > left_) {
    const std::size_t size = std::max(kBlock, text.size());
    blocks_.push_back(std::make_unique<char[]>(size));
    free_ = blocks_.back().get();
    left_ = size;
  }
  char* out = free_;
  if (map) {
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(map[static_cast<std::uint8_t>(text[i])]);
  } else if (!text.empty()) {
    std::memcpy(out, text.data(), text.size());
  }
  free_ += text.size();
  left_ -= text.size();
  return {out, text.size()};
}

std::uint32_t TextIndex::hash_of(std::string_view key) {
  const std::size_t h = std::hash<std::string_view>{}(key);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::size_t TextIndex::locate(std::string_view key, std::uint32_t hash) const {
  for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
    const Slot& s = slots_[i];
    if (s.value == kEmpty) return i;
    if (s.hash == hash && s.length == key.size() && (key.empty() || std::memcmp(s.data, key.data(), key.size()) == 0))
      return i;
  }
}

void TextIndex::rebuild(std::size_t capacity) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(capacity, Slot{});
  mask_ = capacity - 1;
  for (const Slot& s : old) {
    if (s.value == kEmpty) continue;
    std::size_t i = s.hash & mask_;
    while (slots_[i].value != kEmpty) i = (i + 1) & mask_;
    slots_[i] = s;
  }
}

void TextIndex::reserve(std::size_t entries) {
  // At most 70 % full.
  std::size_t capacity = kMinCapacity;
  while (capacity * 7 < entries * 10) capacity *= 2;
  if (capacity > slots_.size()) rebuild(capacity);
}

std::size_t* TextIndex::find(std::string_view key) {
  if (size_ == 0) return nullptr;
  Slot& s = slots_[locate(key, hash_of(key))];
  return s.value == kEmpty ? nullptr : &s.value;
}

const std::size_t* TextIndex::find(std::string_view key) const { return const_cast<TextIndex*>(this)->find(key); }

bool TextIndex::insert(std::string_view key, std::size_t value) {
  if (key.size() > UINT32_MAX) throw std::length_error("line too long to index");
  reserve(size_ + 1);
  const std::uint32_t hash = hash_of(key);
  Slot& s = slots_[locate(key, hash)];
  if (s.value != kEmpty) return false;
  s = Slot{key.data(), static_cast<std::uint32_t>(key.size()), hash, value};
  ++size_;
  return true;
}

void TextIndex::erase(std::string_view key) {
  if (size_ == 0) return;
  std::size_t hole = locate(key, hash_of(key));
  if (slots_[hole].value == kEmpty) return;
  slots_[hole] = Slot{};
  --size_;
  // Shift back every following entry of the run whose home slot does not lie
  // cyclically between the hole and its own slot.
  for (std::size_t j = (hole + 1) & mask_; slots_[j].value != kEmpty; j = (j + 1) & mask_) {
    const std::size_t home = slots_[j].hash & mask_;
    const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (stays) continue;
    slots_[hole] = slots_[j];
    slots_[j] = Slot{};
    hole = j;
  }
}

}  // namespace rubrikon::maintenance
