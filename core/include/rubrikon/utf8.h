#pragma once
// Minimal UTF-8 coding, enough for documents and the command line.

#include <string>
#include <string_view>
#include <vector>

namespace rubrikon::utf8 {

void append(std::string& out, char32_t ch);
// Decodes the whole text; nullopt-like result through `ok` when it is not valid UTF-8.
std::u32string decode(std::string_view text, bool* ok = nullptr);
// True when the bytes are well-formed UTF-8 (overlongs and surrogates rejected).
bool is_valid(std::string_view text);

// Text that is UTF-8 but for a few bad sequences (a byte damaged, a character
// cut): `multibyte` counts the good sequences of two bytes or more, `bad` the
// byte offsets of the bad ones, where a bad lead byte and the continuation
// bytes after it make one sequence; `bad_count` counts them, and `bad` lists
// them only when asked (a page-1251 text has millions).
struct Survey {
  std::size_t multibyte = 0;
  std::size_t bad_count = 0;
  std::vector<std::size_t> bad;
};
enum class BadOffsets { Count, List };
Survey survey(std::string_view text, BadOffsets offsets = BadOffsets::List);
// Decodes with one U+FFFD for each bad sequence of survey().
std::u32string decode_replacing(std::string_view text);

// UTF-16 after its byte-order mark; an unpaired surrogate becomes U+FFFD, an
// odd last byte too.
std::u32string decode_utf16(std::string_view text, bool little_endian);

}  // namespace rubrikon::utf8
