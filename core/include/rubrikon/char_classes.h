#pragma once
// The four character classes on which all word scanning rests, as sets of page bytes.

#include <bitset>
#include <cstdint>
#include <initializer_list>

namespace rubrikon {

class ByteSet {
 public:
  constexpr ByteSet() = default;
  ByteSet(std::initializer_list<std::uint8_t> members) {
    for (auto b : members) bits_.set(b);
  }
  bool contains(std::uint8_t b) const { return bits_.test(b); }
  bool contains(char c) const { return bits_.test(static_cast<std::uint8_t>(c)); }
  std::size_t size() const { return bits_.count(); }
  ByteSet operator|(const ByteSet& o) const {
    ByteSet r;
    r.bits_ = bits_ | o.bits_;
    return r;
  }

 private:
  std::bitset<256> bits_;
};

const ByteSet& vowels();
const ByteSet& consonants();
const ByteSet& delimiters();
const ByteSet& digits();

inline bool is_vowel(std::uint8_t b) { return vowels().contains(b); }
inline bool is_consonant(std::uint8_t b) { return consonants().contains(b); }
inline bool is_delimiter(std::uint8_t b) { return delimiters().contains(b); }
inline bool is_digit(std::uint8_t b) { return digits().contains(b); }

}  // namespace rubrikon
