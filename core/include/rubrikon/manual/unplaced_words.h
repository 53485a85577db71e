#pragma once
// The unplaced-word lists "prom.txt" and "prom2.txt" as the manual stages read
// them: one `word` SP `start` a line, the start being the word's first text
// position (from 1, a line end counting two).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rubrikon::manual {

struct UnplacedWord {
  std::string word;  // page bytes, as the automatic stage listed it
  std::int32_t start = 0;
  friend bool operator==(const UnplacedWord&, const UnplacedWord&) = default;
};

// The words of the list at `path`, up to its first empty line (a stage stops
// asking there). The whole list is read and converted at once, so that a
// malformed start is reported before the first word is asked, not after the
// user has answered half the list. Throws rubrikon::Error: the input/output
// error for a missing or unreadable file, the conversion error (with the line)
// for a start that is not a decimal integer.
std::vector<UnplacedWord> read_unplaced_words(const std::string& path);

// How a manual stage goes through its list.
//   EachWord: a word is asked once, however often it is listed, and the answer
//     goes to all its places. Two listings are the same word when their letters
//     agree with case ignored, as the bases' look-ups ignore it.
//   EachPlace: every listing is asked on its own (a homograph can take a
//     different answer at each place).
enum class AskOnce { EachPlace, EachWord };

// The words a stage asks, each with the starts of all the places it answers
// for, in the order of their first listing. `word` and the first start are
// those of the first listing.
struct AskedWords {
  std::vector<UnplacedWord> words;
  std::vector<std::vector<std::int32_t>> places;  // places[i][0] == words[i].start
};
AskedWords group_words(const std::vector<UnplacedWord>& listed, AskOnce mode);

// What the fifteen position buttons show: the word padded with blanks to 17
// characters (a longer word is left as it is).
std::string padded_word(std::string_view word);

}  // namespace rubrikon::manual
