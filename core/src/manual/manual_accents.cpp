#include "rubrikon/manual/manual_accents.h"

#include <algorithm>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/lookups.h"
#include "rubrikon/bases/write_lock.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/manual/answer_files.h"

namespace rubrikon::manual {

namespace {
constexpr std::uint8_t kIat = 0xFD;

// A face without the accent it draws: the breathing stays.
std::string_view without_accent(std::string_view face) {
  for (const std::string_view a : {"Irmologion BrthAcute", "Irmologion BrthGrave", "Irmologion BrthCircumflex"})
    if (face == a) return "Irmologion Breathing";
  for (const std::string_view a : {"Irmologion Acute", "Irmologion Grave", "Irmologion Circumflex"})
    if (face == a) return "Irmologion";
  return face;
}
}  // namespace

std::string accent_face(int position_in_word, const std::string& type) {
  return (position_in_word == 1 ? "Irmologion Brth" : "Irmologion ") + type;
}

ManualAccents::ManualAccents(std::shared_ptr<const Database> db, AskOnce mode)
    : db_(std::move(db)), answers_path_(db_->path(bases::kAccentAnswers)) {
  AskedWords asked = group_words(read_unplaced_words(db_->path(bases::kAccentUnplaced)), mode);
  words_ = std::move(asked.words);
  places_ = std::move(asked.places);
  {
    const bases::WriteLock lock(*db_, "answers");
    bases::rewrite_lines(answers_path_, {});
  }
}

void ManualAccents::record(const std::string& word, int position, const std::string& type) {
  append_answer(answers_path_, word + ' ' + std::to_string(position) + ' ' + type);
}

int ManualAccents::answer(WorkingText& text, int position, const std::string& type, AddToBase add, IatChecking iat) {
  const UnplacedWord& w = current();
  if (add == AddToBase::Yes) record(w.word, position, type);

  if (iat == IatChecking::On) {
    // Every iat form the iat base's chain leads to gets the same entry. A chain
    // line naming a letter that is already an iat letter (or one beyond the
    // word) would repeat the same form without end; the chain stops there.
    std::string form = w.word;
    for (std::size_t step = 0; step <= form.size(); ++step) {
      const std::int32_t k = bases::in_iat_base(*db_, form);
      if (k <= 0 || k > static_cast<std::int32_t>(form.size())) break;
      const std::string before = cp1251::uc(form);
      form[static_cast<std::size_t>(k - 1)] = static_cast<char>(kIat);
      if (cp1251::uc(form) == before) break;
      record(form, position, type);
    }
  }

  changed_.clear();
  // The user answered for the word's accent at each of its places.
  for (const std::int32_t start : places_[next_])
    if (start >= 1 && start + static_cast<int>(w.word.size()) - 1 <= text.length())
      text.add_note({start, static_cast<int>(w.word.size()), StageId::accents_manual, review::Reason::answered, 0});
  const std::string face = type != "none" ? accent_face(position, type) : std::string();
  const int length = static_cast<int>(w.word.size());
  for (const std::int32_t start : places_[next_]) {
    const int at = start + position - 1;
    // A start that no longer fits the text (a list older than the text) is
    // recorded but not applied, rather than marking a character at random.
    // The accent the guess offered on another letter goes: a word has one.
    for (int p = std::max<int>(start, 1); p < start + length && p <= text.length(); ++p) {
      if (p == at && !face.empty()) continue;
      const std::string_view now = text.face_at(p);
      const std::string_view plain = without_accent(now);
      if (plain != now) {
        text.set_face(p, 1, std::string(plain));
        changed_.push_back(p);
      }
    }
    if (!face.empty() && at >= 1 && at <= text.length()) {
      text.set_face(at, 1, face);
      changed_.push_back(at);
    }
  }
  std::sort(changed_.begin(), changed_.end());
  ++next_;
  return changed_.empty() ? 0 : changed_.front();
}

void ManualAccents::append_answers_to_base() { append_answer_file(answers_path_, db_->path(bases::kAccentBase)); }

}  // namespace rubrikon::manual
