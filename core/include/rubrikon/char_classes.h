#pragma once
// The four character classes on which all word scanning rests, as sets of page bytes.

#include <bit>
#include <cstdint>
#include <initializer_list>

namespace rubrikon {

class ByteSet {
 public:
  constexpr ByteSet() = default;
  constexpr ByteSet(std::initializer_list<std::uint8_t> members) {
    for (auto b : members) words_[b >> 6] |= std::uint64_t{1} << (b & 63);
  }
  constexpr bool contains(std::uint8_t b) const { return (words_[b >> 6] >> (b & 63)) & 1; }
  constexpr bool contains(char c) const { return contains(static_cast<std::uint8_t>(c)); }
  constexpr std::size_t size() const {
    std::size_t n = 0;
    for (auto w : words_) n += static_cast<std::size_t>(std::popcount(w));
    return n;
  }
  constexpr ByteSet operator|(const ByteSet& o) const {
    ByteSet r;
    for (int i = 0; i < 4; ++i) r.words_[i] = words_[i] | o.words_[i];
    return r;
  }

 private:
  std::uint64_t words_[4]{};
};

namespace char_classes_detail {
// Constants rather than function-local statics: every pass tests every
// character of a text, and a call with its guard per test was a visible part
// of their time.
inline constexpr ByteSet kVowels{0x45, 0x49, 0x4F, 0x55, 0x57, 0x5A, 0x65, 0x69, 0x6F, 0x75, 0x77,
                                 0x7A, 0xC0, 0xC5, 0xC8, 0xC9, 0xCE, 0xD3, 0xDB, 0xDD, 0xDE, 0xDF,
                                 0xE0, 0xE5, 0xE8, 0xE9, 0xEE, 0xF3, 0xFB, 0xFD, 0xFE, 0xFF};
inline constexpr ByteSet kConsonants{0x23, 0x41, 0x46, 0x50, 0x53, 0x54, 0x56, 0x59, 0x5F, 0x61, 0x66, 0x70,
                                     0x73, 0x74, 0x76, 0x79, 0xC1, 0xC2, 0xC3, 0xC4, 0xC6, 0xC7, 0xCA, 0xCB,
                                     0xCC, 0xCD, 0xCF, 0xD0, 0xD1, 0xD2, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9,
                                     0xDC, 0xE1, 0xE2, 0xE3, 0xE4, 0xE6, 0xE7, 0xEA, 0xEB, 0xEC, 0xED, 0xEF,
                                     0xF0, 0xF1, 0xF2, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFC};
inline constexpr ByteSet kDelimiters{0x0D, 0x10, 0x20, 0x21, 0x28, 0x29, 0x2C, 0x2E, 0x3A, 0x3B, 0x3F, 0x5B, 0x5D};
inline constexpr ByteSet kDigits{0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39};
}  // namespace char_classes_detail

inline const ByteSet& vowels() { return char_classes_detail::kVowels; }
inline const ByteSet& consonants() { return char_classes_detail::kConsonants; }
inline const ByteSet& delimiters() { return char_classes_detail::kDelimiters; }
inline const ByteSet& digits() { return char_classes_detail::kDigits; }

inline bool is_vowel(std::uint8_t b) { return char_classes_detail::kVowels.contains(b); }
inline bool is_consonant(std::uint8_t b) { return char_classes_detail::kConsonants.contains(b); }
inline bool is_delimiter(std::uint8_t b) { return char_classes_detail::kDelimiters.contains(b); }
inline bool is_digit(std::uint8_t b) { return char_classes_detail::kDigits.contains(b); }

}  // namespace rubrikon
