#pragma once
// "Sort bases", "Link bases" and "Korni": the main window's base maintenance.
//
// Sorting and linking read and rewrite whole bases, which takes long enough on
// a large base that the window must not freeze meanwhile. Each runs on a
// worker thread (`sorter`, `linker`) while the command waits for it in a local
// event loop: the windows repaint and take input, and running() makes the
// main window's busy test refuse its commands until the worker has ended. The
// worker touches no widget; its status texts reach the status bar queued.
//
// An error in a worker is carried back to the command and shown in an error
// box that names the file; the command ends there and the program goes on.
//
// "Korni" waits for the user after every word, so it stays on the main thread
// and shows one message box per word.

#include <QObject>
#include <QString>
#include <QThread>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "rubrikon/maintenance/status.h"
#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"

class QProgressBar;
class QWidget;

namespace rubrikon::app {

class Dialogs;

// A maintenance routine on a thread of its own. It returns the report the
// command shows, or leaves the error that stopped it, put into words.
class MaintenanceWorker : public QThread {
  Q_OBJECT
 public:
  using Job = std::function<std::string(const maintenance::StatusFn&)>;
  // `gate` (may be empty) runs on the worker thread before the job.
  MaintenanceWorker(Job job, std::function<void()> gate);

  // After the thread has ended: exactly one of the two is set.
  std::optional<std::string> report() const {
    std::lock_guard lock(result_mutex_);
    return report_;
  }
  std::optional<QString> failure() const {
    std::lock_guard lock(result_mutex_);
    return failure_;
  }

 signals:
  void statusText(int panel, const QString& text);

 protected:
  void run() override;

 private:
  Job job_;
  std::function<void()> gate_;
  // NOTE: QThread::wait() orders the end of run() before the reader, but
  // through Qt's own locks, which a thread sanitizer cannot see into; the
  // mutex makes the hand-over of the result explicit.
  mutable std::mutex result_mutex_;
  std::optional<std::string> report_;
  std::optional<QString> failure_;
};

// Sorts the eight bases of a database directory.
class sorter final : public MaintenanceWorker {
 public:
  sorter(std::string base_dir, const Settings& settings, std::function<void()> gate);
};

// Links the bases of `link_dir` into those of a database directory.
class linker final : public MaintenanceWorker {
 public:
  linker(std::string link_dir, std::string base_dir, const Settings& settings, std::function<void()> gate);
};

class MaintenanceCommands : public QObject {
  Q_OBJECT
 public:
  // What the commands need of the main window; the window builds it from its
  // own members.
  struct Env {
    QWidget* window = nullptr;  // parent of the dialogs
    Dialogs* dialogs = nullptr;
    const Settings* settings = nullptr;
    std::function<bool()> busy;                   // the busy test
    std::function<std::string()> base_dir;        // ending in '/'
    std::function<QThread::Priority()> priority;  // `thread_priority`
    std::function<void(int panel, const QString&)> set_status;
    std::function<void(const QString&)> set_open_dialog_title;
    std::function<const WorkingText&()> working_text;
    QProgressBar* current = nullptr;  // the "Current" bar
    std::string* link_dir = nullptr;  // `link_dir`, emptied by first_init
  };
  explicit MaintenanceCommands(Env env, QObject* parent = nullptr);
  ~MaintenanceCommands() override;

  void sort_bases();  // "Sort bases"
  void link_bases();  // "Link bases"
  void korni();       // "Korni"

  // True while a sorter or linker works; the main window is busy meanwhile.
  bool running() const { return running_; }

  // Runs on each worker thread before its work begins, so that a test can
  // hold a worker while it tries the window's commands.
  void set_worker_gate(std::function<void()> gate) { gate_ = std::move(gate); }

 signals:
  // running() has changed.
  void runningChanged();

 private:
  // Starts `worker`, serves the event loop until it has ended, and shows its
  // report or its error. False when it failed.
  bool run_worker(MaintenanceWorker& worker);
  void show_status(const maintenance::StatusText& s);

  Env env_;
  bool running_ = false;
  std::function<void()> gate_;
};

}  // namespace rubrikon::app
