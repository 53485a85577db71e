#pragma once
// The lines the database already holds. A look-up stops at the first line
// that matches and learnt lines are appended after all of them, so what the
// bases already say wins: learning has to know it before it proposes a line.

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "rubrikon/bases/title_list.h"

namespace rubrikon {
class Database;
}

namespace rubrikon::learning_detail {

// A base whose key is the whole first field (accents, iat): for every key,
// its first line, the one a look-up stops at.
class KeyedBase {
 public:
  struct Line {
    std::string_view rest;  // what follows the key's space
    int number = 0;         // 1-based, for the error of a malformed number
  };
  KeyedBase() = default;
  KeyedBase(const KeyedBase&) = delete;  // the map's views point into the object
  KeyedBase& operator=(const KeyedBase&) = delete;

  void read(const std::string& path);
  const Line* first(std::string_view upper_key) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string data_;
  std::string keys_;  // every key upper-cased, one after another; first_ points into it
  std::unordered_map<std::string_view, Line> first_;
};

// The four letter bases in the order of the titles pass's steps.
enum LetterBase { kFita, kIgicsa, kOmega, kZelo, kLetterBases };

struct ExistingBases {
  KeyedBase accent, iat;
  std::array<std::string, kLetterBases> letters;  // whole files, read by bases::split_lines
  std::array<std::string, kLetterBases> letter_paths;
  std::unordered_set<std::string> exception_words;  // "titbase2.txt", upper-cased
  bases::TitleList titles;                          // both title bases, as the titles pass loads them
};

// Reads every base the conversion reads, and the title list as the titles
// pass loads it, so that a missing or malformed base fails here as it would
// in the conversion.
void read_existing(const Database& db, ExistingBases& out);

}  // namespace rubrikon::learning_detail
