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
#include <string>
#include <vector>

#include "rubrikon/manual/unplaced_words.h"
#include "rubrikon/working_text.h"

namespace rubrikon::manual {

enum class AddToBase { No, Yes };      // the state of "Add to database "
enum class IatChecking { Off, On };    // the "iat checking" setting

class ManualAccents {
 public:
  // Reads base_dir + "prom.txt" (read_unplaced_words) and empties
  // base_dir + "base_add.txt". Throws rubrikon::Error.
  explicit ManualAccents(std::string base_dir);

  // True when no word is left to ask (an empty list included).
  bool finished() const { return next_ >= words_.size(); }
  const UnplacedWord& current() const { return words_[next_]; }
  int word_length() const { return static_cast<int>(current().word.size()); }

  // Takes the answer for the current word and moves on to the next word.
  //   position  1 .. word_length() (the caller turns an unchosen 0 into 1);
  //   type      "Acute", "Grave", "Circumflex", "none" or empty.
  // Records `word position type` in "base_add.txt" when `add` is Yes; with
  // iat checking on (box ticked or not) also the word's iat forms that the
  // iat base's chain leads to. A type other than "none" gives the letter the
  // accent face. Returns the text position whose face changed, or 0.
  int answer(WorkingText& text, int position, const std::string& type, AddToBase add,
             IatChecking iat);

  // Appends every non-empty line of "base_add.txt", in order, to the end of
  // "udbasen.txt", which must exist.
  void append_answers_to_base();

  const std::string& answers_path() const { return answers_path_; }

 private:
  void record(const std::string& word, int position, const std::string& type);

  std::string base_dir_;
  std::string answers_path_;
  std::vector<UnplacedWord> words_;
  std::size_t next_ = 0;
};

// The accent face of a letter: "Irmologion Brth" + type for the first letter
// of a word (which also carries the breathing), "Irmologion " + type otherwise.
std::string accent_face(int position_in_word, const std::string& type);

}  // namespace rubrikon::manual
