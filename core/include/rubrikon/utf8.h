#pragma once
// Minimal UTF-8 coding, enough for documents and the command line.

#include <string>
#include <string_view>

namespace rubrikon::utf8 {

void append(std::string& out, char32_t ch);
// Decodes the whole text; nullopt-like result through `ok` when it is not valid UTF-8.
std::u32string decode(std::string_view text, bool* ok = nullptr);
// True when the bytes are well-formed UTF-8 (overlongs and surrogates rejected).
bool is_valid(std::string_view text);

}  // namespace rubrikon::utf8
