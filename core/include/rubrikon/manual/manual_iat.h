#pragma once
// The manual iat stage without its waiting: the words of "prom2.txt", the
// chain of answer lines in "base_ad2.txt", the iat letters written into the
// text, and the answers' way into the iat base "iatbasen.txt".
//
// A word takes one position answer per iat and then "none". The stage keeps
// its own copy of the current word, in which every iat placed so far stands as
// an iat letter; each recorded line carries the copy as it was before the
// answer, so the lines form the chain that the automatic iat stage follows.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rubrikon/manual/manual_accents.h"
#include "rubrikon/manual/unplaced_words.h"
#include "rubrikon/working_text.h"

namespace rubrikon {
class Database;
}

namespace rubrikon::manual {

class ManualIat {
 public:
  // Reads the database's "prom2.txt" and empties the database's "base_ad2.txt".
  // With AskOnce::EachWord a word listed at several places is asked once and
  // each answer placed at all of them. Throws rubrikon::Error.
  explicit ManualIat(std::shared_ptr<const Database> db, AskOnce mode = AskOnce::EachPlace);

  bool finished() const { return next_ >= words_.size(); }
  const UnplacedWord& current() const { return words_[next_]; }
  // The copy of the current word with the iats placed so far.
  const std::string& copy() const { return copy_; }
  int word_length() const { return static_cast<int>(copy_.size()); }
  bool has_further_word() const { return next_ + 1 < words_.size(); }
  int word_number() const { return static_cast<int>(next_) + 1; }
  int word_count() const { return static_cast<int>(words_.size()); }
  int place_count() const { return static_cast<int>(places_[next_].size()); }

  struct Outcome {
    int changed = 0;                  // first text position whose letter became iat; 0: none
    std::vector<int> changed_places;  // every such position, one per place of the word
    bool next_word = false;           // the stage moved on to a new current word
    bool stage_done = false;          // the last word is closed: the stage ends
  };
  // Takes one answer. `position` 1 .. word_length() for a position answer, or
  // 0 with `none` for "the word has no further iat". `word_done` is the
  // protocol's flag after the answer was taken ("None", or "Next>>").
  //
  // A position answer on an iat this word's answers placed takes it back: the
  // letter it replaced returns at every place (`changed_places` lists them),
  // and the word's answer lines are written again as the chain of the iats
  // left. A position answer on an iat the word came with changes nothing and
  // records nothing: its line would send the automatic stage round the same
  // word form for ever, and the text letter would lose its case.
  Outcome answer(WorkingText& text, int position, bool none, AddToBase add, bool word_done);

  void append_answers_to_base();
  const std::string& answers_path() const { return answers_path_; }

 private:
  void load_current();
  void place(WorkingText& text, int position, AddToBase add, Outcome& out);
  void take_back(WorkingText& text, int position, Outcome& out);

  // An iat this word's answers placed: the letter, whether its line was
  // recorded, and each text position with the letter it replaced.
  struct Placed {
    int position = 0;
    bool recorded = false;
    std::vector<std::pair<int, std::uint8_t>> letters;
  };

  std::shared_ptr<const Database> db_;
  std::string answers_path_;
  std::vector<UnplacedWord> words_;
  std::vector<std::vector<std::int32_t>> places_;
  std::size_t next_ = 0;
  std::string copy_;
  std::vector<Placed> placed_;      // the current word's, in the order given
  std::vector<std::string> lines_;  // what the answer file holds
  std::size_t word_lines_ = 0;      // lines_ before the current word's
};

}  // namespace rubrikon::manual
