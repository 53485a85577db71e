#include "grabber_waiter.h"

#include "ui_text.h"

#include "error_text.h"
#include "rubrikon/database.h"
#include "rubrikon/maintenance/sort_bases.h"

namespace rubrikon::app {

Waiter::Waiter(const Settings& settings, QObject* parent) : QThread(parent), settings_(settings) {}

Waiter::~Waiter() {
  cancel();
  wait();
}

void Waiter::release(std::string base_dir) {
  const std::lock_guard lock(mutex_);
  if (order_ != Order::Wait) return;
  base_dir_ = std::move(base_dir);
  order_ = Order::Sort;
  wake_.notify_all();
}

void Waiter::cancel() {
  const std::lock_guard lock(mutex_);
  if (order_ != Order::Wait) return;
  order_ = Order::Cancel;
  wake_.notify_all();
}

void Waiter::run() {
  std::string dir;
  {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return order_ != Order::Wait; });
    if (order_ == Order::Cancel) return;
    dir = base_dir_;
  }
  const auto status = [this](const maintenance::StatusText& s) {
    Q_EMIT statusText(0, Ui::core(s.run_state));
    Q_EMIT statusText(1, Ui::core(s.activity));
  };
  try {
    // The report is shown by no one: the next "Sort bases" starts its own.
    maintenance::sort_grabbed_bases(Database(dir), settings_, status);
  } catch (const std::exception& e) {
    Q_EMIT failed(error_text(e));
  }
}

}  // namespace rubrikon::app
