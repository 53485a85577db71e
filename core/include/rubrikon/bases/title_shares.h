#pragma once
// How often the books of each usage title the words they title only
// sometimes: "titshare.txt", written by scripts/build-titles beside the title
// bases. A word listed here may come out titled where the edition followed
// spells it out, or spelt out where it titles it; a word not listed is
// titled always, or never, by the books of both usages that write it.
//
// One line a word, code page 1251, fields separated by single spaces:
//
//   WORD SERVICE BIBLE
//
// WORD is the word as typed, in small modern letters (дух, отче); SERVICE and
// BIBLE the share of its occurrences in the books of that usage that are
// titled, in whole per cent (0 to 100), or `-` where those books never write
// the word.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "rubrikon/title_usage.h"

namespace rubrikon {
class Database;
}

namespace rubrikon::bases {

struct TitleShare {
  std::optional<int> service;  // per cent titled in the service books
  std::optional<int> bible;    // per cent titled in the Bible's books
};

class TitleShares {
 public:
  // The share of `word` (any letter case, code page 1251) in `usage`'s books,
  // or nothing when the file does not list it or those books never write it.
  std::optional<int> share(std::string_view word, TitleUsage usage) const;
  std::size_t size() const { return words_.size(); }

 private:
  friend TitleShares read_title_shares(const Database& db);
  std::unordered_map<std::string, TitleShare> words_;
};

// The shares of `db`'s "titshare.txt"; none when the directory has no
// such file (a database made before it was). A line without three fields, or
// a share that is neither `-` nor a whole number from 0 to 100, throws the
// base error with path and line.
TitleShares read_title_shares(const Database& db);

}  // namespace rubrikon::bases
