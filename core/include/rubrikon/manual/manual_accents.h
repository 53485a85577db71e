#pragma once
// The manual accent stage without its waiting: the words of "prom.txt", the
// answer lines of "base_add.txt", the accent faces placed in the text, and the
// answers' way into the accent base "udbasen.txt".
//
// The GUI's worker owns one ManualAccents per run of the stage, shows
// current() on the panel, waits for the user and hands each answer to
// answer(). However the waiting ends (last word, "Miss this step", "Place with
// new base", the program closing), it calls append_answers_to_base().

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rubrikon/manual/unplaced_words.h"
#include "rubrikon/working_text.h"

namespace rubrikon {
class Database;
}

namespace rubrikon::manual {

enum class AddToBase { No, Yes };    // the state of "Add to database "
enum class IatChecking { Off, On };  // the "iat checking" setting

class ManualAccents {
 public:
  // Reads the database's "prom.txt" (read_unplaced_words) and empties
  // the database's "base_add.txt". With AskOnce::EachWord a word listed at several
  // places is asked once and its answer placed at all of them. Throws
  // rubrikon::Error.
  explicit ManualAccents(std::shared_ptr<const Database> db, AskOnce mode = AskOnce::EachPlace);

  // True when no word is left to ask (an empty list included).
  bool finished() const { return next_ >= words_.size(); }
  const UnplacedWord& current() const { return words_[next_]; }
  int word_length() const { return static_cast<int>(current().word.size()); }
  // "word k of n (m places)": k counts from 1; m is the current word's places.
  int word_number() const { return static_cast<int>(next_) + 1; }
  int word_count() const { return static_cast<int>(words_.size()); }
  int place_count() const { return static_cast<int>(places_[next_].size()); }

  // Takes the answer for the current word and moves on to the next word.
  //   position  1 .. word_length() (the caller turns an unchosen 0 into 1);
  //   type      "Acute", "Grave", "Circumflex", "none" or empty.
  // Records `word position type` in "base_add.txt" when `add` is Yes; with
  // iat checking on (box ticked or not) also the word's iat forms that the
  // iat base's chain leads to. A type other than "none" gives the letter the
  // accent face at every place of the word (each keeps its own letter and
  // case). The line is recorded once, however many places the word has.
  // Returns the first text position whose face changed, or 0; all of them
  // are in changed_places().
  int answer(WorkingText& text, int position, const std::string& type, AddToBase add, IatChecking iat);

  // Appends every non-empty line of "base_add.txt", in order, to the end of
  // "udbasen.txt", which must exist.
  void append_answers_to_base();

  const std::string& answers_path() const { return answers_path_; }
  // The text positions the last answer changed, in text order of the list.
  const std::vector<int>& changed_places() const { return changed_; }

 private:
  void record(const std::string& word, int position, const std::string& type);

  std::shared_ptr<const Database> db_;
  std::string answers_path_;
  std::vector<UnplacedWord> words_;
  std::vector<std::vector<std::int32_t>> places_;
  std::size_t next_ = 0;
  std::vector<int> changed_;
};

// The accent face of a letter: "Irmologion Brth" + type for the first letter
// of a word (which also carries the breathing), "Irmologion " + type otherwise.
std::string accent_face(int position_in_word, const std::string& type);

}  // namespace rubrikon::manual
