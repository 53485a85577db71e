#pragma once
// The `waiter`: started when "GRABBER" opens the grabber window, it sleeps
// until the window is hidden, then removes the duplicate lines of the accent
// and iat bases of the main window's database directory of that moment.
//
// It sleeps on a condition, not in a polling loop: the window wakes it when
// it hides (release) or when the program ends before the window was hidden
// (cancel). It touches no widget; the status texts and a failure go out
// through queued signals.

#include <QString>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <string>

#include "rubrikon/pass_context.h"

namespace rubrikon::app {

class Waiter : public QThread {
  Q_OBJECT
 public:
  explicit Waiter(const Settings& settings, QObject* parent = nullptr);
  // Cancels a waiter that is still asleep; one that sorts is waited for, so
  // that no base is left half replaced.
  ~Waiter() override;

  // The window has been hidden: sort the bases in `base_dir` (ending in '/').
  void release(std::string base_dir);
  // The window will not be hidden any more: end without sorting.
  void cancel();

 signals:
  void statusText(int panel, const QString& text);
  void failed(const QString& text);

 protected:
  void run() override;

 private:
  const Settings& settings_;
  // The standard ones rather than Qt's: ThreadSanitizer sees into these.
  std::mutex mutex_;
  std::condition_variable wake_;
  enum class Order { Wait, Sort, Cancel } order_ = Order::Wait;
  std::string base_dir_;
};

}  // namespace rubrikon::app
