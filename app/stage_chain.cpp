#include "stage_chain.h"

#include "answer_channel.h"
#include "stage_workers.h"
#include "ui_text.h"

#include <QFile>
#include <algorithm>

#include "rubrikon/bases/base_check.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/database.h"

namespace rubrikon::app {

namespace {
const QString kBlanks = QString(17, QChar(u' '));
}

StageChain::StageChain(Env env, QObject* parent) : QObject(parent), env_(env) {
  qRegisterMetaType<rubrikon::CharFormat>();
  qRegisterMetaType<rubrikon::app::CharChanges>();
  // Every word a manual stage shows is a question asked (the blank row
  // between stages is none). Emitted by the workers, counted here.
  connect(this, &StageChain::wordShown, this, [this](const QString& padded) {
    if (!padded.trimmed().isEmpty()) ++summary_.asked;
  });
}

StageChain::~StageChain() {
  if (active_) {
    active_->request_stop();
    active_->join();
    active_ = nullptr;
  }
}

void StageChain::set_pending(Stage s, bool value) { flags_[s] = value; }

void StageChain::announce_running() {
  const bool r = flags_.any();
  if (r == was_running_) return;
  was_running_ = r;
  Q_EMIT runningChanged(r);
}

void StageChain::launch(Stage s) {
  // One worker at a time works on the text.
  if (active_) return;
  const StageRow& row = stage_row(s);
  auto show = [&] {
    Q_EMIT totalPosition(row.total);
    const std::string_view status = row.info().status;
    if (!status.empty()) Q_EMIT statusText(1, Ui::core(status));
  };
  if (row.order == LaunchOrder::ShowThenStart) show();

  WorkerEnv env;
  env.chain = this;
  env.text = env_.text;
  env.context.settings = env_.settings;
  env.context.database = database_;
  env.title_list = env_.title_list;
  env.channel = env_.channel;
  // A manual stage marks and changes the text in the editor: it shows the
  // automatic stages' work first.
  if (row.info().kind != StageKind::Automatic) show_text();
  if (row.info().kind == StageKind::Automatic) {
    text_len_ = env_.text->length();
    env.text_len = text_len_;
    if (row.current_bar != CurrentBar::Untouched) {
      Q_EMIT currentMinimum(row.current_bar == CurrentBar::FromOne ? 1 : 0);
      if (text_len_ != 0) Q_EMIT currentMaximum(text_len_);
      if (row.current_bar == CurrentBar::FromZeroAtOne) Q_EMIT currentPosition(1);
    }
  }

  auto& slot = latest_[static_cast<std::size_t>(s)];
  if (slot) slot->join();  // the previous worker of this class ended long ago
  slot.reset(row.make(std::move(env)));
  StageWorker* w = slot.get();
  // The serial, not the pointer, names the worker in the queued call: a later
  // worker may be given the address of one deleted meanwhile.
  const std::uint64_t serial = ++serial_;
  connect(
      w, &QThread::finished, this, [this, serial] { worker_finished(serial); }, Qt::QueuedConnection);
  active_ = w;
  active_serial_ = serial;
  w->start(thread_priority);

  if (row.order == LaunchOrder::StartThenShow) show();
  announce_running();
  Q_EMIT stagesChanged();
}

// --- the summary of a run -------------------------------------------------------

namespace {

// The lines of the accent and iat bases together, which the manual stages
// append their answers to.
qsizetype answer_base_lines(const Database& db) {
  qsizetype n = 0;
  for (const auto name : {bases::kAccentBase, bases::kIatBase}) {
    QFile f(QFile::decodeName(db.path(name).c_str()));
    if (f.open(QIODevice::ReadOnly)) n += f.readAll().count('\r');
  }
  return n;
}

}  // namespace

void StageChain::set_base_dir(const std::string& dir) {
  if (!database_ || database_->dir() != Database(dir).dir()) database_ = Database::open(dir);
}

void StageChain::begin_summary() {
  summary_ = RunSummary{};
  summary_.base_lines_before = answer_base_lines(*database_);
  Q_EMIT runSummary(QString());
}

void StageChain::add_to_summary(const ConversionStats& s) {
  summary_.parallel_letters += s.titles.parallel_letters;
  summary_.titles += s.titles.titles;
  summary_.accents += s.accents.accented;
  summary_.iats += s.iat.letters;
}

QString StageChain::summary_text() const {
  const qsizetype added = std::max<qsizetype>(0, answer_base_lines(*database_) - summary_.base_lines_before);
  return Ui::tr("Done: %1, %2, %3, %4 iat placed; %5, %6")
             .arg(Ui::count(QT_TRANSLATE_N_NOOP("rubrikon", "%n letter(s)"), summary_.parallel_letters),
                  Ui::count(QT_TRANSLATE_N_NOOP("rubrikon", "%n title(s)"), summary_.titles),
                  Ui::count(QT_TRANSLATE_N_NOOP("rubrikon", "%n accent(s)"), summary_.accents))
             .arg(summary_.iats)
             .arg(Ui::count(QT_TRANSLATE_N_NOOP("rubrikon", "%n word(s) asked"), summary_.asked),
                  Ui::count(QT_TRANSLATE_N_NOOP("rubrikon", "%n answer(s) added"), added)) +
         skipped_lines_text();
}

// The look-ups pass over base lines that can only give a wrong result; the
// user is told how many, and where to see them, rather than left guessing why
// a word the base seems to hold was not placed.
QString StageChain::skipped_lines_text() const {
  const std::size_t skipped = bases::skipped_line_count(*database_);
  if (skipped == 0) return QString();
  return Ui::count(
      QT_TRANSLATE_N_NOOP("rubrikon", "; %n wrong base line(s) passed over (rubrikon-cli check lists them)"),
      static_cast<qsizetype>(skipped));
}

void StageChain::start_run() {
  begin_summary();
  Q_EMIT startEnabled(false);
  flags_.set_all(true);
  launch(Stage::breathing);
  Q_EMIT totalRange(0, 10);
  Q_EMIT totalPosition(0);
  Q_EMIT statusText(0, Ui::tr("Working"));
  Q_EMIT statusText(2, QString());
}

void StageChain::place_accents_and_iat() {
  begin_summary();
  set_pending(Stage::accents_auto, true);
  set_pending(Stage::iat_auto, true);
  set_pending(Stage::context, true);
  set_pending(Stage::accents_manual, true);
  set_pending(Stage::iat_manual, true);
  launch(Stage::accents_auto);
}

bool StageChain::manual_worker_active(Stage s) const {
  const StageWorker* w = latest(s);
  return w && w == active_ && !w->terminated_mark();
}

bool StageChain::manual_stage_current() const {
  return (flags_.pend_accents_manual && !flags_.pend_accents_auto && manual_worker_active(Stage::accents_manual)) ||
         (flags_.pend_iat_manual && !flags_.pend_iat_auto && manual_worker_active(Stage::iat_manual));
}

void StageChain::place_with_new_base() {
  // The stage ends at its next poll and appends its answers to its base; its
  // end (in the hand-over) then restarts the chain at the automatic stage.
  if (!flags_.pend_iat_auto && flags_.pend_accents_manual && manual_worker_active(Stage::accents_manual)) {
    restart_ = Stage::accents_auto;
    env_.channel->manual_abort();
  } else if (!flags_.pend_iat_auto && !flags_.pend_accents_manual && flags_.pend_iat_manual &&
             manual_worker_active(Stage::iat_manual)) {
    restart_ = Stage::iat_auto;
    env_.channel->manual_abort();
  }
}

void StageChain::worker_finished(std::uint64_t serial) {
  // Not the active worker: stopped from outside, and stop() has settled the run.
  if (!active_ || serial != active_serial_) return;
  StageWorker* w = active_;
  w->join();
  active_ = nullptr;
  const StageRow& row = stage_row(w->stage());
  if (w->failure()) {
    Q_EMIT failed(*w->failure());
    stop_as_gotovo();
    return;
  }
  if (row.info().kind == StageKind::Automatic) {
    if (row.current_bar != CurrentBar::Untouched) Q_EMIT currentPosition(0);
    text_stale_ = true;
    add_to_summary(static_cast<const AutomaticWorker*>(w)->stats());
    if (row.stage == Stage::context) {
      const int changed = static_cast<const AutomaticWorker*>(w)->stats().context.changed;
      Q_EMIT statusText(2, Ui::tr("Context: %1 words changed").arg(changed));
    }
  }
  hand_over(row);
}

void StageChain::hand_over(const StageRow& row) {
  switch (row.hand_over) {
    case HandOver::FirstPending:
      set_pending(row.stage, false);
      for (const auto& next : row.info().next) {
        if (next && flags_[*next]) {
          launch(*next);
          break;
        }
      }
      break;
    case HandOver::ManualAccentsEnd:
      end_of_manual_accents();
      break;
    case HandOver::RunEnd:
      end_of_run();
      break;
  }
  announce_running();
  Q_EMIT stagesChanged();
}

void StageChain::end_of_manual_accents() {
  const bool abort = env_.channel->state().manual_abort;
  set_pending(Stage::accents_manual, false);
  if (abort) set_pending(Stage::iat_manual, false);
  if (flags_.pend_iat_manual) launch(Stage::iat_manual);
  if (abort) {
    // Left set for the chain that restarts at the automatic accents, so that
    // it still ends with the manual iat stage.
    set_pending(Stage::iat_manual, true);
    env_.channel->clear_manual_abort();
  }
  if (restart_ == Stage::accents_auto) {
    restart_.reset();
    // The accents placed anew undo the context stage's forms: it runs again.
    set_pending(Stage::accents_auto, true);
    set_pending(Stage::context, true);
    set_pending(Stage::accents_manual, true);
    launch(Stage::accents_auto);
  }
}

void StageChain::end_of_run() {
  env_.channel->clear_manual_abort();
  // "Place with new base" goes on with the run; any other end of the manual
  // iat stage ends it, and the status bar says what it did.
  if (restart_ != Stage::iat_auto) Q_EMIT runSummary(summary_text());
  gotovo();
  Q_EMIT accentTypesEnabled(true);
  Q_EMIT promptHighlighted(false);
  set_pending(Stage::iat_manual, false);
  if (restart_ == Stage::iat_auto) {
    restart_.reset();
    set_pending(Stage::iat_auto, true);
    set_pending(Stage::context, true);
    set_pending(Stage::iat_manual, true);
    launch(Stage::iat_auto);
  }
}

void StageChain::show_text() {
  if (!text_stale_) return;
  text_stale_ = false;
  Q_EMIT textChanged();
}

void StageChain::gotovo() {
  show_text();
  Q_EMIT totalPosition(0);
  Q_EMIT statusText(1, Ui::tr("Waiting Instructions"));
  Q_EMIT statusText(0, Ui::tr("Ready"));
  Q_EMIT promptHidden();
  Q_EMIT startEnabled(true);
  flags_.set_all(false);
  announce_running();
  Q_EMIT stagesChanged();
}

void StageChain::stop_as_gotovo() {
  restart_.reset();
  env_.channel->clear_manual_abort();
  Q_EMIT currentPosition(0);
  Q_EMIT missStepEnabled(false);
  Q_EMIT wordShown(kBlanks);
  Q_EMIT markCleared();
  Q_EMIT accentTypesEnabled(true);
  Q_EMIT promptHighlighted(false);
  // The editor shows the text as far as the run had changed it.
  text_stale_ = true;
  gotovo();
}

void StageChain::stop() {
  restart_.reset();
  if (!active_ && !flags_.any()) return;
  if (active_) {
    active_->request_stop();
    active_->join();
    active_ = nullptr;
  }
  stop_as_gotovo();
}

}  // namespace rubrikon::app
