#pragma once
// Superscript letters (ⷭ, ⷣ, ⷪ, ...) named by the page letters they are the
// small form of: a title base line names the superscript letter its titla
// holds by the page byte of that letter (с for ⷭ), since the bases are in
// code page 1251, which has no superscript letters.

#include <cstdint>

namespace rubrikon::superscript {

// The superscript letter the page byte `b` names (lower or upper case, the
// Latin codes of the Irmologion encoding too: f for ⷴ, w for ꙻ); 0 when the
// letter has no superscript form.
char32_t of_byte(std::uint8_t b);

// The lower-case page byte that names `letter`; 0 for a character that is no
// superscript letter or that no page byte names.
std::uint8_t byte_of(char32_t letter);

}  // namespace rubrikon::superscript
