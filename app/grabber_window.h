#pragma once
// The base grabber window: a hand-accented document is scanned for
// its accents and iats, the records gather in two editable lists, and the two
// "Add to base" buttons append the lists to the accent and iat bases of
// `grab_dir`. "GRABBER" on the main window opens it and starts the `waiter`,
// which sorts the two bases once the window is hidden.
//
// With "Learn by majority" ticked, a grab also learns from every document
// grabbed so far: the lists then hold the learnt accent and iat lines instead
// of the records, and the right "Add to base" also writes the learnt letter
// and exception lines, which have no list of their own.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor_bridge.h"
#include "grabber_worker.h"
#include "rubrikon/pass_context.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace rubrikon::app {

class Dialogs;
class Waiter;

// What the grabber uses of the main window, handed over by "GRABBER".
struct GrabberHost {
  QWidget* main_window = nullptr;  // parent of the waiter's error box
  Dialogs* dialogs = nullptr;
  const Settings* settings = nullptr;
  // The main window's base_dir, read when the window has been hidden.
  std::function<std::string()> base_dir;
  // The main window's status bar, for the waiter.
  std::function<void(int panel, const QString& text)> status;
};

class GrabberWindow : public QWidget {
  Q_OBJECT
 public:
  explicit GrabberWindow(QWidget* parent = nullptr);
  ~GrabberWindow() override;

  // Set while the window is shown; the main window's busy test reads it.
  bool grabber_busy() const { return grabber_busy_; }
  // From "GRABBER" until the waiter has sorted the bases (or been cancelled):
  // the main window holds its commands off the bases meanwhile.
  bool waiter_busy() const { return waiter_busy_; }
  // A grab (scan, and learning when asked) is at work.
  bool scanning() const;

  // "GRABBER" once its busy test has passed: takes `grab_dir`, shows the
  // window and starts the waiter at idle priority.
  void open(std::string grab_dir, GrabberHost host);

  void on_grab_from_clicked();    // "Grab from.."
  void on_add_accents_clicked();  // left "Add to base": the left list to the accent base
  void on_add_iats_clicked();     // right "Add to base": the right list to the iat base

  const std::string& grab_dir() const { return grab_dir_; }
  const QString& grab_file() const { return grab_file_; }
  QString status_text(int panel) const;
  // The lines of a record list as it stands, the empty first line included.
  QStringList accent_list() const;
  QStringList iat_list() const;

 signals:
  // A grab has ended and its records (or learnt lines) are in the lists.
  void grabDone();
  // grabber_busy() or waiter_busy() has changed.
  void busyChanged();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void reset_controls();
  void build_controls();
  void set_status(const QString& run_state, const QString& activity);
  void grab_finished();
  void show_progress(int position, int length);
  void waiter_finished();
  void show_learnt(const learning::Learnt& learnt);
  // What an "Add to base" did: the lines written, and how many of them the
  // base held already.
  static QString added_text(int written, int known);

  GrabberHost host_;
  std::string grab_dir_;
  QString grab_file_;
  std::atomic<bool> grabber_busy_{false};
  bool waiter_busy_ = false;
  bool added_ = false;  // an "Add to base" wrote lines since the window opened
  std::unique_ptr<GrabbingWorker> worker_;
  std::unique_ptr<Waiter> waiter_;
  // Every document grabbed so far, for learning by majority.
  std::vector<SharedText> documents_;
  // Learnt lines of the bases that have no list of their own, written by
  // the right "Add to base" (kLearntBases order; the first two stay empty).
  learning::Learnt pending_;

  QTextEdit* grabbed_text_;
  EditorBridge bridge_;
  QPushButton* grab_from_;
  QPlainTextEdit* accent_list_;
  QPlainTextEdit* iat_list_;
  QPushButton* add_accents_;
  QPushButton* add_iats_;
  QProgressBar* grab_progress_;
  QLabel* grab_counter_;
  QCheckBox* none_accents_;
  QCheckBox* learn_box_;
  std::array<QLabel*, 2> status_panels_{};
};

}  // namespace rubrikon::app
