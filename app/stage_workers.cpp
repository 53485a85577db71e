#include "stage_workers.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

#include "answer_channel.h"
#include "error_text.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/grabber/grab_words.h"
#include "rubrikon/manual/manual_accents.h"
#include "rubrikon/manual/manual_iat.h"
#include "stage_chain.h"
#include "ui_text.h"

namespace rubrikon::app {

namespace {

// The "Current" bar gets at most this many updates per stage.
constexpr int kProgressSteps = 200;

QString page_text(std::string_view bytes) { return QString::fromStdString(cp1251::to_utf8(bytes)); }

}  // namespace

StageWorker::StageWorker(Stage stage, WorkerEnv env) : env_(std::move(env)), stage_(stage) {
  setObjectName(QString::fromUtf8(stage_row(stage).worker));
}

void StageWorker::request_stop() {
  requestInterruption();
  env_.channel->wake();
}

void StageWorker::run() {
  // An error ends the work where it happened; the chain decides what becomes
  // of the run. Nothing escapes the thread, so nothing can end the program.
  try {
    work();
  } catch (const std::exception& e) {
    failure_ = error_text(e);
  } catch (...) {
    failure_ = Ui::tr("Unknown error");
  }
  terminated_ = true;
}

// --- the automatic stages ---------------------------------------------------

void AutomaticWorker::work() {
  PassContext ctx = env_.context;
  StageChain* chain = env_.chain;
  const int step = std::max(1, env_.text_len / kProgressSteps);
  int next_report = 0;
  ctx.progress = [chain, step, next_report](int pos) mutable {
    if (pos < next_report - step || pos >= next_report) {
      next_report = pos + step;
      Q_EMIT chain->currentPosition(pos);
    }
  };
  ctx.stop_requested = [this] { return stop_requested(); };
  pass(*env_.text, ctx);
}

// --- the manual stages ------------------------------------------------------

namespace {

const QString kBlanks = QString(17, QChar(u' '));

void show_chars(StageChain* chain, const WorkingText& text, const std::vector<int>& places) {
  if (places.empty()) return;
  CharChanges changes;
  changes.reserve(static_cast<qsizetype>(places.size()));
  for (const int pos : places)
    changes.push_back(
        {pos, text.unicode_at(pos), text.format_at(pos), text.stress_mark_at(pos), text.superscript_at(pos)});
  Q_EMIT chain->charsChanged(changes);
}

manual::AskOnce ask_once(const PassContext& ctx) {
  return !ctx.settings || ctx.settings->ask_each_word_once ? manual::AskOnce::EachWord : manual::AskOnce::EachPlace;
}

// The waiting both manual stages share: show the word and mark its first
// letter, wait for an answer, let the stage take it (`take` says whether the
// list is done), until the list is done or the user ends the stage. However
// the waiting ended, every answer recorded so far reaches the base.
template <class ManualStage, class TakeAnswer>
void wait_for_answers(const WorkerEnv& env, ManualStage& stage, const std::function<bool()>& stop, TakeAnswer take,
                      const std::function<void()>& offer = {}) {
  StageChain* chain = env.chain;
  AnswerChannel& channel = *env.channel;
  auto show_word = [&] {
    // The buttons show the word as listed, without the answers placed since.
    Q_EMIT chain->wordShown(page_text(manual::padded_word(stage.current().word)));
    Q_EMIT chain->wordCounted(stage.word_number(), stage.word_count(), stage.place_count());
    channel.clear_answer_ready();
    Q_EMIT chain->letterMarked(stage.current().start);
    if (offer) offer();
  };
  if (!stage.finished()) show_word();

  while (!stage.finished()) {
    const AnswerChannel::Poll p = channel.wait(stage.word_length(), stop);
    bool done = false;
    if (p.taken) {
      done = take(p);
      if (!done) show_word();
      channel.clear_answer_ready();
    }
    if (p.restore_add_to_base) Q_EMIT chain->addToBaseRestored(*p.restore_add_to_base);
    if (p.stopped || done || p.manual_abort || p.miss_step) break;
  }

  channel.end_stage();
  Q_EMIT chain->missStepEnabled(false);
  Q_EMIT chain->wordShown(kBlanks);
  Q_EMIT chain->wordCounted(0, 0, 0);
  Q_EMIT chain->markCleared();
  stage.append_answers_to_base();
}

// The accent a guessed word stands in the text with, at the first place the
// stage asks it: its letter (from 1) and type; 0 when it has none.
std::pair<int, QString> guessed_accent(const WorkingText& text, const manual::UnplacedWord& w) {
  for (int k = 0; k < static_cast<int>(w.word.size()); ++k) {
    const int pos = w.start + k;
    if (pos < 1 || pos > text.length()) break;
    switch (grabber::plain_accent(grabber::face_accent(text.face_at(pos)))) {
      case grabber::FaceAccent::Acute:
        return {k + 1, QStringLiteral("Acute")};
      case grabber::FaceAccent::Grave:
        return {k + 1, QStringLiteral("Grave")};
      case grabber::FaceAccent::Circumflex:
        return {k + 1, QStringLiteral("Circumflex")};
      default:
        break;
    }
  }
  return {0, QString()};
}

manual::AddToBase add_to_base(const AnswerChannel::Poll& p) {
  return p.add_to_base ? manual::AddToBase::Yes : manual::AddToBase::No;
}

}  // namespace

udaren2::udaren2(WorkerEnv env) : StageWorker(Stage::accents_manual, std::move(env)) {}

void udaren2::work() {
  StageChain* chain = env_.chain;
  // The channel is reset before "Miss this step" is enabled, so that a press
  // of the freshly enabled button is never wiped out.
  env_.channel->begin_stage(StageMode::Accents);
  Q_EMIT chain->promptShown(Ui::tr("Set accent position"));
  Q_EMIT chain->missStepEnabled(true);

  manual::ManualAccents stage(env_.context.database, ask_once(env_.context));
  wait_for_answers(
      env_, stage, [this] { return stop_requested(); },
      [&](const AnswerChannel::Poll& p) {
        const auto iat_checking = env_.context.settings && env_.context.settings->iat_checking
                                      ? manual::IatChecking::On
                                      : manual::IatChecking::Off;
        stage.answer(*env_.text, p.position, p.type, add_to_base(p), iat_checking);
        show_chars(chain, *env_.text, stage.changed_places());
        return stage.finished();
      },
      [&] {
        // The guess stands in the text: offered as the answer.
        const auto [letter, type] = guessed_accent(*env_.text, stage.current());
        Q_EMIT chain->guessOffered(letter, type);
      });
}

iat2::iat2(WorkerEnv env) : StageWorker(Stage::iat_manual, std::move(env)) {}

void iat2::work() {
  StageChain* chain = env_.chain;
  AnswerChannel& channel = *env_.channel;
  channel.begin_stage(StageMode::Iat);
  Q_EMIT chain->missStepEnabled(true);
  Q_EMIT chain->accentTypesEnabled(false);
  Q_EMIT chain->promptShown(Ui::tr("Set iat position"));
  Q_EMIT chain->promptHighlighted(true);

  manual::ManualIat stage(env_.context.database, ask_once(env_.context));
  wait_for_answers(
      env_, stage, [this] { return stop_requested(); },
      [&](const AnswerChannel::Poll& p) {
        const manual::ManualIat::Outcome o =
            stage.answer(*env_.text, p.position, p.type == "none", add_to_base(p), p.word_done);
        show_chars(chain, *env_.text, o.changed_places);
        if (o.next_word) channel.clear_word_done();
        return o.stage_done;
      });
}

}  // namespace rubrikon::app
