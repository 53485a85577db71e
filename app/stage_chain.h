#pragma once
// The chain of stages: the launchers, the hand-over from stage to stage, the
// end of a run (gotovo), and the two shorter chains of the placement panel.
//
// The chain lives in the GUI thread. A worker runs one stage on the working
// text in its own thread and touches no widget: what it has to show travels
// through this object's signals, queued to the GUI thread in the order the
// worker emitted them. When a worker ends, the chain (back in the GUI thread)
// refreshes the editor and performs that stage's hand-over from the table, so
// exactly one worker works on the text at a time and the hand-over never races
// with the panel's buttons.
//
// A worker that fails does not end the program: the run stops as gotovo stops
// it, the text stays as far as the run had changed it, and failed() carries
// the error for a message box.

#include <QObject>
#include <QString>
#include <QThread>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "editor_bridge.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/char_format.h"
#include "rubrikon/conversion.h"
#include "rubrikon/database.h"
#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"
#include "stage_table.h"

namespace rubrikon::app {

class AnswerChannel;
class StageWorker;

class StageChain : public QObject {
  Q_OBJECT
 public:
  struct Env {
    WorkingText* text = nullptr;
    const Settings* settings = nullptr;
    const bases::TitleList* title_list = nullptr;
    AnswerChannel* channel = nullptr;
  };
  explicit StageChain(Env env, QObject* parent = nullptr);
  ~StageChain() override;

  PendingFlags& flags() { return flags_; }
  const PendingFlags& flags() const { return flags_; }
  bool running() const { return flags_.any(); }
  // The length captured by first_init and by every automatic stage.
  int text_len() const { return text_len_; }
  void set_text_len(int n) { text_len_ = n; }
  // The priority of every stage worker (first_init: normal).
  QThread::Priority thread_priority = QThread::NormalPriority;
  // The database directory the next launched worker works in, ending in '/'
  // (empty: the current directory). A directory other than the open one's
  // opens its database; the same one keeps what the open one has built.
  void set_base_dir(const std::string& dir);
  // The open database (none before the first set_base_dir).
  const std::shared_ptr<Database>& database() const { return database_; }

  // The stage launcher: the click handler of the stage's button.
  void launch(Stage s);
  // "Start" after its refusal test: all ten stages, from breathing.
  void start_run();
  // "Place accents and iat" after its refusal test: stages 7 to 10.
  void place_accents_and_iat();
  // "Place with new base": ends a waiting manual stage and restarts the chain
  // at the automatic stage before it. Does nothing when no manual stage's
  // worker is at work.
  void place_with_new_base();
  // True while the manual stage of `s` has a worker that is still at work.
  bool manual_worker_active(Stage s) const;
  // A manual stage is current in the eyes of "Next>>": its flag set, the
  // automatic stage before it done, and its worker at work.
  bool manual_stage_current() const;
  // The end of a run.
  void gotovo();
  // Ends the run for good (the program is closing): asks the running worker
  // to stop, waits for it (a manual stage still appends its answers to its
  // base), and leaves the chain idle as gotovo does. Starts nothing more.
  void stop();

  // The worker most recently started for a stage, if any (tests read the
  // terminated mark through it).
  const StageWorker* latest(Stage s) const { return latest_[static_cast<std::size_t>(s)].get(); }

 signals:
  // The "Current" bar.
  void currentMinimum(int value);
  void currentMaximum(int value);
  void currentPosition(int value);
  // The "Total" bar.
  void totalRange(int min, int max);
  void totalPosition(int value);
  void statusText(int panel, const QString& text);
  // What a run did, when it ends (empty when a run starts).
  void runSummary(const QString& text);
  void startEnabled(bool enabled);
  void runningChanged(bool running);
  // A stage has started or ended: what the window's commands may do changes.
  void stagesChanged();
  // The automatic stages have changed the working text: the editor shows it
  // anew. Said once they are over (before a manual stage starts, or when the
  // run ends or stops), not after each: refilling the editor with a long
  // text holds the window, a third of a second for 5 MB.
  void textChanged();
  void failed(const QString& text);

  // The placement panel, as the manual stages drive it.
  void promptShown(const QString& text);
  void promptHidden();
  void promptHighlighted(bool yellow);
  void missStepEnabled(bool enabled);
  void accentTypesEnabled(bool enabled);
  void wordShown(const QString& padded);  // show_word
  void letterMarked(int pos);             // the current word's first letter
  // The accent a guessed word stands with (its letter from 1, its type),
  // offered as the answer; letter 0: none.
  void guessOffered(int letter, const QString& type);
  // "word k of n (m places)" of the word asked; n == 0 once the stage is over.
  void wordCounted(int number, int count, int places);
  void markCleared();
  // The letters one answer changed, all at once: the editor takes them in
  // one edit, however many places the word has.
  void charsChanged(const rubrikon::app::CharChanges& changes);
  void addToBaseRestored(bool ticked);

 private:
  void worker_finished(std::uint64_t serial);
  void hand_over(const StageRow& row);
  void end_of_manual_accents();
  void end_of_run();
  void stop_as_gotovo();
  void set_pending(Stage s, bool value);
  void announce_running();
  void begin_summary();
  void add_to_summary(const ConversionStats& stats);
  QString summary_text() const;
  QString skipped_lines_text() const;

  // What the run has done so far, for the status bar at its end.
  struct RunSummary {
    int parallel_letters = 0, titles = 0, accents = 0, iats = 0, asked = 0;
    qsizetype base_lines_before = 0;
  };
  RunSummary summary_;

  Env env_;
  PendingFlags flags_;
  int text_len_ = 0;
  bool text_stale_ = false;  // the editor does not show the automatic stages' changes yet
  void show_text();
  std::shared_ptr<Database> database_;
  std::array<std::unique_ptr<StageWorker>, kStageCount> latest_;
  StageWorker* active_ = nullptr;
  std::uint64_t active_serial_ = 0, serial_ = 0;
  std::optional<Stage> restart_;  // set by "Place with new base"
  bool was_running_ = false;
};

}  // namespace rubrikon::app

Q_DECLARE_METATYPE(rubrikon::CharFormat)
Q_DECLARE_METATYPE(rubrikon::app::CharChanges)
