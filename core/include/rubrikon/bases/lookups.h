#pragma once
// Single-word look-ups in the bases of an open database (rubrikon/database.h).
//
// Each answers exactly what reading the base from its first line to the
// first matching line would answer at the moment of the call, and it is the
// first matching line whose number is converted: a malformed number on that
// line throws "'%s' is not a valid integer value" (with the path and line
// number), one on any other line is never looked at. The bases are read
// through indexes that are rebuilt whenever a file changes (base_index.h), so
// a look-up costs a hash probe or one automaton walk over the word instead
// of a read of the file.
//
// Keys are compared after cp1251::uc on both sides. A line whose first field
// is empty (no space in it, or a space first) matches nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rubrikon {
class Database;
}

namespace rubrikon::bases {

// Accent base "udbasen.txt": `word` SP `position` SP `type`; the whole word
// must equal the key. A word under a titla is asked first under its letters
// followed by kTitledAccentMark (learning writes the accents of the titled
// words so), then as any word: сн҃ꙋ (сыну) has no accent, сну̀ (to sleep) has.
inline constexpr char kTitledAccentMark = '~';
struct AccentHit {
  std::int32_t position = 0;  // 1-based letter of the word; 0: not in the base
  std::string type;           // the rest of the line, cut to 10 characters
  friend bool operator==(const AccentHit&, const AccentHit&) = default;
};
AccentHit in_base(const Database& db, std::string_view word);
// Every line of the word in file order (empty: not in the base); the first
// is in_base's answer. A malformed number on any of them throws as above.
std::vector<AccentHit> accent_forms(const Database& db, std::string_view word);

// Iat base "iatbasen.txt": `word` SP `position` (the rest of the line).
// Returns the position (0: no further iat in this word form), or kNotInBase.
// A word under a titla is asked first under its letters followed by
// kTitledAccentMark, as in the accent base: сн҃е (сыне) keeps its е where
// снѣ (in sleep) has an iat.
inline constexpr std::int32_t kNotInBase = -1;
std::int32_t in_iat_base(const Database& db, std::string_view word);

// Letter bases "fbasen.txt", "vbasen.txt", "wbasen.txt", "sbasen.txt":
// `fragment` SP `position`; a line matches when its fragment occurs anywhere
// in the word, and the first matching line in file order wins.
//
// `letter` selects the base by a Cyrillic letter code in either case: ф for
// fita "fbasen.txt", в for igicsa "vbasen.txt", о for omega "wbasen.txt" and
// с for zelo "sbasen.txt" (0xF4/0xD4, 0xE2/0xC2, 0xEE/0xCE, 0xF1/0xD1).
// Any other code is a programming error (std::invalid_argument).
//
// A line whose position is a valid number outside 0..length of its fragment
// names no letter of the fragment: it is skipped, as if it were not in the
// file, so that no replacement ever lands outside the fragment (and so the
// word). A malformed number still fails when its line is the first match.
struct LetterHit {
  std::int32_t fragment_pos = 0;  // 1-based start of the fragment's first occurrence; 0: none
  std::int32_t letter_pos = 0;    // 1-based within the fragment; 0: none, or an exception line
  friend bool operator==(const LetterHit&, const LetterHit&) = default;
};
LetterHit in_bukva_base(const Database& db, std::string_view word, std::uint8_t letter);

// The base file name for a letter code of in_bukva_base ("fbasen.txt" ...).
std::string_view letter_base_name(std::uint8_t letter);

// Indexes built so far for `db`, all bases together (for tests: a look-up on
// an unchanged file must not rebuild).
std::uint64_t index_builds(const Database& db);

}  // namespace rubrikon::bases
