#pragma once
// What the conversion must make of one learnt word, and the two ways the
// bases can get it there.
//
// The conversion starts from the word's modern-letter form. The breathing
// and hard-sign passes run first, so the titles pass collects the word with
// the ъ that a final consonant gets; the accent and iat stages come last and
// see the word as the passes before them left it.
//
//   by letters: the parallel letters come from the four letter bases, the
//     decimal i and the initial forms from their passes, the accent from the
//     accent base and the iats from an iat chain. The accent and iat stages
//     then see the word with е where its iats go.
//   by exception: a whole-word line of "titbase2.txt" writes the word's
//     letters, iats included, in place of the collected word, and gives one
//     character the one face the passes cannot (an erok); the accent stage
//     then sees the iats already written.
//
// Whether a way really works is only known by running the passes; the
// checks here only rule out what cannot work at all (an ѿ cannot come from
// a letter base, two eroks not from one title line).

#include <optional>
#include <string>
#include <vector>

#include "learning/word_forms.h"
#include "rubrikon/bases/title_list.h"

namespace rubrikon::learning_detail {

// A letter run of the accent and iat stages, and what those stages must do
// with it.
struct StageWord {
  std::string letters;      // lower case, as the stage reads it
  int accent = 0;           // 1-based in `letters`; 0: no accent ("none")
  std::string accent_type;  // "Acute", "Grave", "Circumflex"; empty without accent
  std::vector<int> iats;    // 0-based in `letters`, ascending: letters to become iat
  bool titled = false;      // under a titla: its accent line is keyed on the titled key
};

struct WordTarget {
  Form form;              // the majority form, lower case
  std::string modern;     // its modern-letter form, lower case: what is typed
  std::string collected;  // `modern` as the titles pass collects it (with its ъ)

  // By letters: what the titles, N--->i and special-symbol passes must leave
  // (the form with its iats as е), and the stage words that follow from it.
  std::optional<std::string> by_letters;
  std::vector<StageWord> letter_stage_words;

  // By exception: the titbase2.txt entry, and the stage words after it.
  std::optional<bases::TitleEntry> exception;
  std::vector<StageWord> exception_stage_words;
};

WordTarget word_target(const Form& form);

// The stage words of a word written under a titla: the letters it is
// written with are what the title lines leave, so the accent and iat stages
// must place its accent and iats on them, whether the title line writes its
// iats as е (the iat stage turns them) or itself. (A face draws one mark,
// so the accent never stands on the titled letter.)
std::vector<StageWord> titled_stage_words(const Form& form);

// The faces the passes before the accent stage must leave: an accent face
// becomes "Irmologion", a breathing-and-accent face "Irmologion Breathing".
std::string face_before_accents(const std::string& face);

}  // namespace rubrikon::learning_detail
