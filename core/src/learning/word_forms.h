#pragma once
// Reading hand-accented documents into words and the forms they are
// written in, and taking the majority form of each word.
//
// A word is what the grabber reads (grabber/grab_words.h). Two occurrences
// are the same word when their modern-letter forms are equal after uc: that
// is what the conversion is given, so it is what decides which form comes
// out. A form is the whole spelling: every letter and every face, compared
// after uc, so an accent on another letter, an omega for an о or an iat for
// an е each make another form. Voting letter by letter could mix two forms
// into one that nobody wrote (всегѡ̀ and всего́ would give всегѡ́).
//
// Words with digits (numerals) are counted but take no part: the numeral
// step writes them. Occurrences under a titla (a face containing "Title")
// are counted apart: what the conversion is given for them is spelt out,
// which the documents do not say, and the title list, which learning does
// not write, decides their letters; but the letters they are written with
// are what the title lines leave for the accent and iat stages, so their
// majority forms, grouped by those letters, say what the stages must do.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "learning/interner.h"
#include "rubrikon/working_text.h"

namespace rubrikon::learning_detail {

// One spelling: page bytes and the face of each.
struct Form {
  std::string bytes;
  std::vector<std::string> faces;
};

struct WordGroup {
  std::string key;                                // uc of the modern-letter form (titled: of the written letters)
  Form form;                                      // the majority form, bytes in lower case
  int occurrences = 0;                            // untitled occurrences, all forms
  int usage_occurrences = 0;                      // of them in the documents read as the usage of abbreviations
  int votes = 0;                                  // occurrences in the majority form
  bool seen_small = false, seen_capital = false;  // the case of the first letter, over all forms
};

struct ReadCounts {
  int words = 0;     // every word read
  int titled = 0;    // of them under a titla (letter numerals included)
  int numerals = 0;  // of them with digits (and no titla)
};

class FormCount {
 public:
  // Reads every word of `text`; `progress` gets the position of the last
  // character of each word. `usage`: the document also counts in
  // usage_occurrences (see WordGroup).
  void read(const WorkingText& text, const std::function<void(int position)>& progress,
            const std::function<bool()>& stop, bool usage = true);

  // One group per word, its majority form decided; a tie goes to the form
  // met first. Groups come in order of their first occurrence.
  std::vector<WordGroup> majorities() const;
  // The same for the occurrences under a titla, letter numerals among them;
  // the majority form counted in the documents of the usage where they hold
  // the word (the shape the usage writes it in), else in all.
  std::vector<WordGroup> titled_majorities() const;

  const ReadCounts& counts() const { return counts_; }

 private:
  // Words, forms and faces are interned (learning/interner.h): a form is
  // kept as its key's number and the numbers of its faces, and turned back
  // into strings only for the majority.
  struct FormTally {
    std::uint32_t key = 0;  // in form_keys_
    int count = 0;
    int usage = 0;                     // of them in the documents of the usage
    std::uint32_t first = 0;           // order of the first occurrence
    std::string bytes;                 // of the first occurrence, in lower case
    std::vector<std::uint32_t> faces;  // in face_names_, one per byte
  };
  struct Tally {
    std::uint32_t first = 0;
    int occurrences = 0;
    int usage = 0;
    bool seen_small = false, seen_capital = false;
    std::vector<FormTally> forms;  // in order of first occurrence
  };
  struct Words {
    Interner keys;               // uc of the modern-letter form (titled: of the written letters)
    std::vector<Tally> tallies;  // by key number
  };
  std::uint8_t face_class(const std::string& face);
  std::vector<WordGroup> majorities_of(const Words& words, bool by_usage) const;

  Words words_;
  Words titled_;
  Interner form_keys_;
  Interner face_names_;                                         // the faces as the documents name them
  std::unordered_map<std::string, std::uint8_t> face_classes_;  // uc face -> class
  std::uint32_t order_ = 0;
  ReadCounts counts_;
};

}  // namespace rubrikon::learning_detail
