#include "rubrikon/manual/manual_iat.h"

#include <algorithm>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/write_lock.h"
#include "rubrikon/database.h"
#include "rubrikon/manual/answer_files.h"

namespace rubrikon::manual {

namespace {

constexpr std::uint8_t kIatSmall = 0xFD, kIatCapital = 0xDD;
constexpr std::uint8_t kYeSmall = 0xE5, kYeCapital = 0xC5;
constexpr std::uint8_t kLatinSmallE = 0x65, kLatinCapitalE = 0x45;

// Only е (and the Latin e typed for it) takes an iat.
bool takes_iat(std::uint8_t b) { return b == kYeSmall || b == kYeCapital || b == kLatinSmallE || b == kLatinCapitalE; }
bool is_iat(std::uint8_t b) { return b == kIatSmall || b == kIatCapital; }

// The text's letter: е and the Latin e become the small iat, anything else
// (Е above all) the capital one.
std::uint8_t text_iat_for(std::uint8_t b) { return b == kYeSmall || b == kLatinSmallE ? kIatSmall : kIatCapital; }

}  // namespace

ManualIat::ManualIat(std::shared_ptr<const Database> db, AskOnce mode)
    : db_(std::move(db)), answers_path_(db_->path(bases::kIatAnswers)) {
  AskedWords asked = group_words(read_unplaced_words(db_->path(bases::kIatUnplaced)), mode);
  words_ = std::move(asked.words);
  places_ = std::move(asked.places);
  {
    const bases::WriteLock lock(*db_, "answers");
    bases::rewrite_lines(answers_path_, {});
  }
  if (!finished()) load_current();
}

void ManualIat::load_current() {
  copy_ = current().word;
  placed_.clear();
  word_lines_ = lines_.size();
}

ManualIat::Outcome ManualIat::answer(WorkingText& text, int position, bool none, AddToBase add, bool word_done) {
  Outcome out;
  const bool in_word = position >= 1 && position <= word_length();
  if (!none && in_word &&
      std::any_of(placed_.begin(), placed_.end(), [&](const Placed& p) { return p.position == position; })) {
    // A second click on the letter takes its iat back.
    take_back(text, position, out);
    return out;
  }
  // A position must name an е of the word: any other letter is no answer
  // (its line would be wrong and the text would get an iat for a consonant),
  // and a letter the word came with as iat is a repeat.
  const bool applies =
      none || (in_word && takes_iat(static_cast<std::uint8_t>(copy_[static_cast<std::size_t>(position - 1)])));
  if (applies) {
    if (add == AddToBase::Yes) {
      const std::string line = copy_ + ' ' + std::to_string(none ? 0 : position);
      append_answer(answers_path_, line);
      lines_.push_back(line);
    }
    // The user answered for the word's iat at each of its places.
    if (none || word_done)
      for (const std::int32_t start : places_[next_])
        if (start >= 1 && start + word_length() - 1 <= text.length())
          text.add_note({start, word_length(), StageId::iat_manual, review::Reason::answered, 0});
    if (!none) place(text, position, add, out);
  }

  if (has_further_word() && word_done) {
    ++next_;
    load_current();
    out.next_word = true;
    return out;
  }
  if (!none && applies) {
    char& c = copy_[static_cast<std::size_t>(position - 1)];
    c = static_cast<char>(text_iat_for(static_cast<std::uint8_t>(c)));
  }
  out.stage_done = !has_further_word() && word_done;
  if (out.stage_done) next_ = words_.size();
  return out;
}

void ManualIat::place(WorkingText& text, int position, AddToBase add, Outcome& out) {
  // Each place takes the iat of its own letter's case.
  Placed placed{position, add == AddToBase::Yes, {}};
  for (const std::int32_t start : places_[next_]) {
    const int at = start + position - 1;
    if (at >= 1 && at <= text.length()) {
      const std::uint8_t was = text.at(at);
      text.replace(at, 1, std::string(1, static_cast<char>(text_iat_for(was))));
      placed.letters.emplace_back(at, was);
      out.changed_places.push_back(at);
    }
  }
  if (!out.changed_places.empty()) out.changed = out.changed_places.front();
  placed_.push_back(std::move(placed));
}

void ManualIat::take_back(WorkingText& text, int position, Outcome& out) {
  const auto it = std::find_if(placed_.begin(), placed_.end(), [&](const Placed& p) { return p.position == position; });
  for (const auto& [at, was] : it->letters)
    if (at <= text.length() && is_iat(text.at(at))) {
      text.replace(at, 1, std::string(1, static_cast<char>(was)));
      out.changed_places.push_back(at);
    }
  if (!out.changed_places.empty()) out.changed = out.changed_places.front();
  placed_.erase(it);

  // The word's lines again, as the chain of the iats left: each carries the
  // word as it stood before that iat.
  std::string copy = current().word;
  lines_.resize(word_lines_);
  for (const Placed& p : placed_) {
    char& c = copy[static_cast<std::size_t>(p.position - 1)];
    if (p.recorded) lines_.push_back(copy + ' ' + std::to_string(p.position));
    c = static_cast<char>(text_iat_for(static_cast<std::uint8_t>(c)));
  }
  copy_ = std::move(copy);
  const bases::WriteLock lock(*db_, "answers");
  bases::rewrite_lines(answers_path_, lines_);
}

void ManualIat::append_answers_to_base() { append_answer_file(answers_path_, db_->path(bases::kIatBase)); }

}  // namespace rubrikon::manual
