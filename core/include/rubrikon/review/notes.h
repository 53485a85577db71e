#pragma once
// What a stage noted about a word it wrote: why it wrote what it wrote, and
// how sure it was. The working text keeps the notes beside its characters
// (WorkingText::add_note); review.h turns the notes of a word into one score.
//
// A stage that runs again drops its earlier notes first, so a second run
// leaves one note per word and stage, not two.

#include <cstdint>
#include <optional>
#include <string_view>

#include "rubrikon/stages.h"

namespace rubrikon::review {

// The reasons, as the review list names them (reason_name).
enum class Reason : std::uint8_t {
  base,         // a base line gave the word; value: the line's count where the base keeps one, else 0
  mark,         // the user's stress mark placed the accent, a base line agreeing
  rule,         // a rule alone placed it (a stress mark no base line agrees with)
  context,      // the context stage chose among the word's forms by its neighbours; value: the margin
                // (natural log of the taken form's score over the best other's)
  homograph,    // the word has several forms and its neighbours say nothing: the commonest is taken;
                // value: the taken form's share of the word's occurrences
  guessed,      // a stage guessed the word, which no base knows; value: the guess's support, 0..1
  titla,        // the books of the usage write the word both under a titla and spelt out; value:
                // the share of its occurrences they title, 0..1; changed: the titles stage titled it
  unplaced,     // no base line placed an accent: the word has none
  iat,          // the word has е and the iat base has no line for it: every е stays е
  answered,     // the user answered for it in a manual stage (its accent, or its iat): what the
                // stage before noted against that is settled
  numeral,      // the titles stage wrote a number as a letter numeral: no word, which takes neither
                // accent nor iat and is never asked
  often_wrong,  // held-out conversions of the corpus often got the word written so wrong, or never
                // wrote it so (the error base, error_base.h); the score's own, never a stage's note
};
inline constexpr int kReasonCount = 12;

std::string_view reason_name(Reason r);
std::optional<Reason> reason_from_name(std::string_view name);

struct Note {
  int start = 0, length = 0;  // the word's characters in the working text, from 1
  StageId stage = StageId::accents_auto;
  Reason reason = Reason::base;
  float value = 0;
  // How often the stage's base saw the word, where it keeps counts (the
  // context base: all the word's occurrences); 0: not known.
  float count = 0;
  bool changed = false;  // the stage changed the word from what the stages before it wrote
};

// The guess runs within the context stage's row of the chain and notes its
// words under that stage, by their own reason: a note is the guess's when it
// is `guessed`, the context stage's proper when it is any other of that stage.
inline constexpr StageId kGuessStage = StageId::context;
inline bool guess_note(const Note& n) { return n.stage == kGuessStage && n.reason == Reason::guessed; }
inline bool context_note(const Note& n) { return n.stage == StageId::context && n.reason != Reason::guessed; }

}  // namespace rubrikon::review
