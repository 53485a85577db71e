#pragma once
// The answer protocol between the manual placement panel and the manual stage
// that waits for it.
//
// The panel's handlers run in the GUI thread and write the answer's values and
// the flag that announces them in one step under one lock, so a stage never
// takes an answer with stale values and never sees "none" emptied between the
// type and the flag. The stage sleeps on a condition variable until a write
// arrives instead of polling a core away.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace rubrikon::app {

enum class StageMode { Accents, Iat };

class AnswerChannel {
 public:
  // The protocol's values, read together.
  struct State {
    bool answer_ready = false;
    int answer_position = 0;  // 1-based letter; 0 before the first choice
    std::string answer_type;  // "Acute", "Grave", "Circumflex", "none" or empty
    bool next_pressed = false;
    bool saved_add_to_base = false;
    bool word_done = false;
    bool miss_step = false;
    bool manual_abort = false;
    bool add_to_base = true;  // "Add to database " as the stage reads it
  };
  State state() const;
  // True while a stage sleeps in wait().
  bool stage_waiting() const;

  // --- the panel's side (GUI thread) -----------------------------------------
  // A position button: answer_position = k; `type` is what the type radio
  // buttons give (nullopt when none is selected: the type keeps its value).
  void position(int k, const std::optional<std::string>& type);
  // "None" pressed, or the keys N and V.
  void none();
  // "Next>>", after the panel has cleared "Add to database "; `ticked` is the
  // box's state before that.
  void next(bool ticked);
  // "Add to database " changed, by the user or by the program.
  void set_add_to_base(bool ticked);
  void miss_step();
  void manual_abort();
  // first_init: answer_ready, word_done and manual_abort cleared.
  void first_init();
  // show_word: an answer given before the new word was shown is dropped.
  void clear_answer_ready();

  // --- the stage's side (worker thread) --------------------------------------
  void begin_stage(StageMode mode);
  // The outcome of one poll.
  struct Poll {
    bool taken = false;  // an answer was taken
    int position = 0;    // as taken (accents: 0 turned into 1; iat "none": 0)
    std::string type;
    bool add_to_base = false;
    bool word_done = false;                   // after the answer was taken (iat stage)
    std::optional<bool> restore_add_to_base;  // next_pressed was set
    bool miss_step = false;
    bool manual_abort = false;
    bool stopped = false;
  };
  // Waits until the panel writes something or the stage must act, then does
  // the protocol's part of one poll: takes an answer when one is ready for a
  // letter inside the word (length `word_length`), and serves next_pressed.
  // In the iat stage every poll first empties answer_type, unless an answer
  // has been written since the last poll; so a "none" left waiting for a
  // shorter word turns into a position answer, but a fresh "none" never does.
  Poll wait(int word_length, const std::function<bool()>& stop_requested);
  void clear_word_done();
  void end_stage();
  // The hand-over's part: a stage ended by "Place with new base" is over.
  void clear_manual_abort();
  // Wakes a waiting stage after a stop request made outside the channel.
  void wake();

 private:
  bool actionable(int word_length) const;
  void changed();  // called with the lock held

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  State s_;
  StageMode mode_ = StageMode::Accents;
  std::uint64_t generation_ = 0;
  bool answer_seen_ = false;
  bool waiting_ = false;  // a poll has seen the waiting answer and left it
};

}  // namespace rubrikon::app
