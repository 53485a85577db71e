#pragma once
// "Korni": the analysis of each word of the working text into prefix, root
// and suffixes, with the root base "korbasen.txt" and the suffix base
// "sufbasen.txt". The analysis changes neither the text nor any file.
//
// The tables have no fixed capacity: every line of the two bases is loaded,
// and every root contained in a word and every suffix found is kept.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"

namespace rubrikon {
class Database;
}

namespace rubrikon::maintenance {

inline constexpr std::size_t kRootChars = 20;        // of a root line, the characters that count
inline constexpr std::size_t kSuffixChars = 10;      // of a suffix line
inline constexpr std::size_t kShownSuffixChars = 5;  // of a suffix found, the characters shown

// The lines of "korbasen.txt" of `db`, upper-cased and cut to
// kRootChars, in file order. Throws rubrikon::Error ("File not found" ...).
std::vector<std::string> load_korni(const Database& db);
// The lines of "sufbasen.txt", upper-cased and cut to kSuffixChars.
std::vector<std::string> load_suf(const Database& db);

struct KorniTables {
  std::vector<std::string> korni_list;
  std::vector<std::string> suf_list;
};
// Both bases, roots first; read anew at every "Korni".
KorniTables load_korni_tables(const Database& db);

// The roots of `korni_list` contained in the upper-cased `word` (an empty root
// never matches), longest first; roots of equal length in base order.
std::vector<std::string> in_korni(std::string_view word, const std::vector<std::string>& korni_list);

// The analysis of one word.
struct Sostav {
  std::string prefix;                 // before the root, in the word's own case
  std::string spare1;                 // always empty
  std::string root;                   // upper case; empty when no root matches
  std::vector<std::string> suffixes;  // found, in suffix-base order, each cut to kShownSuffixChars
  std::string rest;                   // after the root, upper case, less the suffixes found
  std::string spare2;                 // always empty
  std::size_t suffix_count() const { return suffixes.size(); }
  friend bool operator==(const Sostav&, const Sostav&) = default;
};

// The root is the longest root in the word; `prefix` is what precedes its
// first occurrence. Each suffix is tried once, in base order: when it occurs
// anywhere in `rest`, its first occurrence (at full length) is taken out.
Sostav analyse_word(std::string_view word, const KorniTables& tables);

// The message for one word: prefix, spare1, root, each suffix, rest and
// spare2, each followed by CR.
std::string format_sostav(const Sostav& sostav);

// Characters that make up a word here: digits, vowels, consonants and ъ.
bool is_korni_word_char(std::uint8_t byte);

// "Korni": loads both bases from ctx.database (a missing one fails before any
// word is looked at, also for an empty text), then calls `on_word` with each
// word of `text` (in the text's own case) and its analysis, in text order.
// ctx.report() gets each position the scan starts from and 0 at the end;
// ctx.should_stop() is asked after every word.
using KorniWordFn = std::function<void(std::string_view word, const Sostav& sostav)>;
void korni(const WorkingText& text, const PassContext& ctx, const KorniWordFn& on_word);

}  // namespace rubrikon::maintenance
