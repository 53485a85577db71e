#include "answer_channel.h"

namespace rubrikon::app {

namespace {
const std::string kNone = "none";
}

bool AnswerChannel::stage_waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

AnswerChannel::State AnswerChannel::state() const {
  std::lock_guard lock(mutex_);
  return s_;
}

void AnswerChannel::changed() {
  ++generation_;
  cv_.notify_all();
}

void AnswerChannel::position(int k, const std::optional<std::string>& type) {
  std::lock_guard lock(mutex_);
  answer_seen_ = false;
  s_.answer_position = k;
  if (type) s_.answer_type = *type;
  s_.answer_ready = true;
  changed();
}

void AnswerChannel::none() {
  std::lock_guard lock(mutex_);
  answer_seen_ = false;
  s_.answer_type = kNone;
  s_.answer_ready = true;
  changed();
}

void AnswerChannel::next(bool ticked) {
  std::lock_guard lock(mutex_);
  answer_seen_ = false;
  s_.answer_type = kNone;
  s_.saved_add_to_base = ticked;
  s_.add_to_base = false;
  s_.word_done = true;
  s_.next_pressed = true;
  s_.answer_ready = true;
  changed();
}

void AnswerChannel::set_add_to_base(bool ticked) {
  std::lock_guard lock(mutex_);
  s_.add_to_base = ticked;
  changed();
}

void AnswerChannel::miss_step() {
  std::lock_guard lock(mutex_);
  s_.miss_step = true;
  changed();
}

void AnswerChannel::manual_abort() {
  std::lock_guard lock(mutex_);
  s_.manual_abort = true;
  changed();
}

void AnswerChannel::first_init() {
  std::lock_guard lock(mutex_);
  s_.answer_ready = false;
  s_.word_done = false;
  s_.manual_abort = false;
  changed();
}

void AnswerChannel::clear_answer_ready() {
  std::lock_guard lock(mutex_);
  s_.answer_ready = false;
}

void AnswerChannel::begin_stage(StageMode mode) {
  std::lock_guard lock(mutex_);
  mode_ = mode;
  s_.miss_step = false;
  s_.manual_abort = false;
  s_.next_pressed = false;
  if (mode == StageMode::Iat) s_.word_done = false;
  s_.answer_ready = false;
  // A position answered in the stage before names a letter of a word of that
  // stage: kept, it would hold back a "none" on a shorter first word.
  s_.answer_position = 0;
}

bool AnswerChannel::actionable(int word_length) const {
  return (s_.answer_ready && s_.answer_position <= word_length) || s_.next_pressed || s_.miss_step || s_.manual_abort;
}

AnswerChannel::Poll AnswerChannel::wait(int word_length, const std::function<bool()>& stop) {
  std::unique_lock lock(mutex_);
  // The iat stage's polls empty the type, so that a position button with no
  // type selected gives a position answer. An answer written since the last
  // poll keeps its type: emptying it could turn a "none" into a position.
  if (mode_ == StageMode::Iat && (!s_.answer_ready || answer_seen_)) s_.answer_type.clear();
  const std::uint64_t seen = generation_;
  waiting_ = true;
  cv_.wait(lock, [&] { return generation_ != seen || actionable(word_length) || stop(); });
  waiting_ = false;

  Poll p;
  if (s_.answer_ready && s_.answer_position <= word_length) {
    p.taken = true;
    if (mode_ == StageMode::Accents && s_.answer_position == 0) s_.answer_position = 1;
    if (mode_ == StageMode::Iat && s_.answer_type == kNone) {
      s_.answer_position = 0;
      s_.word_done = true;
    }
    p.position = s_.answer_position;
    p.type = s_.answer_type;
    p.add_to_base = s_.add_to_base;
    p.word_done = s_.word_done;
    s_.answer_ready = false;
  }
  answer_seen_ = s_.answer_ready;
  if (s_.next_pressed) {
    s_.next_pressed = false;
    s_.add_to_base = s_.saved_add_to_base;
    p.restore_add_to_base = s_.saved_add_to_base;
  }
  p.miss_step = s_.miss_step;
  p.manual_abort = s_.manual_abort;
  p.stopped = stop();
  return p;
}

void AnswerChannel::clear_word_done() {
  std::lock_guard lock(mutex_);
  s_.word_done = false;
}

void AnswerChannel::end_stage() {
  std::lock_guard lock(mutex_);
  s_.miss_step = false;
  s_.answer_ready = false;
}

void AnswerChannel::clear_manual_abort() {
  std::lock_guard lock(mutex_);
  s_.manual_abort = false;
}

void AnswerChannel::wake() {
  std::lock_guard lock(mutex_);
  changed();
}

}  // namespace rubrikon::app
