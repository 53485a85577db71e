#pragma once
// The error base "errbasen.txt": how often each word came out wrong when
// books of the learning corpus were converted with a database that had not
// learnt from them. scripts/build-base makes it by folds (each fold's books
// held out of a database learnt from the others, typed as a person types them,
// converted, and every word set against the book); the review reads it as
// the word's own record of going wrong.
//
// One line per word and written form, code page 1251, single spaces:
//
//   WORD FORM SEEN WRONG
//
// WORD is the word in small modern letters as word_key() makes it from the
// converted text (titled words by their written letters); FORM the converted
// word as form_key() writes it (small letters, each letter with a face of its
// own followed by what that face's name has after the family, small and
// without spaces, in brackets: бл[simplextitled]аже[acute]нни); SEEN how
// often the held-out conversions wrote WORD as FORM, and WRONG how often of
// these the book wrote it otherwise.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rubrikon/working_text.h"

namespace rubrikon {
class Database;
}

namespace rubrikon::review {

inline constexpr std::string_view kErrorBase = "errbasen.txt";

// The keys of the word at [start, start + length) of a converted text.
std::string word_key(const WorkingText& text, int start, int length);
std::string form_key(const WorkingText& text, int start, int length);

struct ErrorCount {
  long long seen = 0, wrong = 0;
};

struct ErrorRecord {
  ErrorCount form;  // the word written as it is now
  ErrorCount word;  // the word in any form
  int forms = 0;    // how many forms the conversions wrote for the word
};

class ErrorBase {
 public:
  // What the base holds for WORD written as FORM (keys as above); zeros
  // for a word or form it never saw.
  ErrorRecord find(const std::string& word, const std::string& form) const;
  void add(const std::string& word, const std::string& form, ErrorCount n);
  std::size_t size() const { return forms_.size(); }
  bool empty() const { return forms_.empty(); }
  // Every line, sorted by word and form.
  std::vector<std::string> lines() const;

 private:
  std::unordered_map<std::string, ErrorCount> forms_;  // WORD ' ' FORM
  struct Word {
    ErrorCount n;
    int forms = 0;
  };
  std::unordered_map<std::string, Word> words_;
};

// Reads an error base file; a line that is not WORD FORM SEEN WRONG with
// WRONG <= SEEN throws the base error with path and line.
ErrorBase read_error_base(const std::string& path);
// `db`'s error base, read once while the file stays as it is; empty when the
// directory has none.
std::shared_ptr<const ErrorBase> error_base(const Database& db);

}  // namespace rubrikon::review
