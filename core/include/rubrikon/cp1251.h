#pragma once
// Windows code page 1251: the one character set of the working text and of every base file.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rubrikon::cp1251 {

// The page's one unassigned byte. A character that the page lacks (a combining
// mark, a Greek letter, a Church Slavonic Unicode letter) is seen by the passes as
// this byte: it belongs to no character class, so no pass ever touches it.
inline constexpr std::uint8_t kForeign = 0x98;

char32_t to_unicode(std::uint8_t byte);
// nullopt when the page has no byte for the character.
std::optional<std::uint8_t> from_unicode(char32_t ch);
// The byte the passes see for a character: its page byte, or kForeign.
std::uint8_t byte_for(char32_t ch);

// Case mapping by the Windows rules for this page: Latin and Cyrillic letters,
// and the Ukrainian, Belarusian, Serbian and Macedonian letters of the page.
namespace detail {
extern const std::array<std::uint8_t, 256> kUpperBytes, kLowerBytes;
}
// Inline: the passes and look-ups map every letter they read.
inline std::uint8_t upper(std::uint8_t byte) { return detail::kUpperBytes[byte]; }
inline std::uint8_t lower(std::uint8_t byte) { return detail::kLowerBytes[byte]; }
std::string uc(std::string_view text);
std::string lc(std::string_view text);

// Page text to UTF-8 and back. from_utf8 maps what the page lacks to kForeign.
std::string to_utf8(std::string_view text);
std::string from_utf8(std::string_view utf8);

// Convenience for literals in code and tests: a UTF-8 literal as page bytes.
inline std::string operator""_cp(const char* s, std::size_t n) { return from_utf8({s, n}); }

}  // namespace rubrikon::cp1251
