#include "program.h"

#include <QPointer>
#include <QString>

#include "grabber_window.h"
#include "main_window.h"
#include "rubrikon/bases/write_lock.h"
#include "settings_panel.h"

namespace rubrikon::app {

void show_lock_waits_in(MainWindow& window, std::chrono::milliseconds give_up_after) {
  bases::LockWaiting waiting;
  waiting.timeout = give_up_after;
  waiting.notice = [target = QPointer<MainWindow>(&window)](const std::string& notice) {
    qWarning("rubrikon: %s", notice.c_str());
    if (!target) return;
    const QString text = QString::fromStdString(notice);
    // Called directly on the window's thread, queued from a worker.
    QMetaObject::invokeMethod(
        target.data(),
        [target, text] {
          if (target) target->show_lock_notice(text);
        },
        Qt::AutoConnection);
  };
  bases::set_lock_waiting(std::move(waiting));
}

Program::Program(Dialogs& dialogs) {
  main_window_ = std::make_unique<MainWindow>(settings_, dialogs);
  settings_panel_ = std::make_unique<SettingsPanel>(settings_);
  grabber_ = std::make_unique<GrabberWindow>();
  // Closing the main window ends the program, whatever else is open.
  settings_panel_->setAttribute(Qt::WA_QuitOnClose, false);
  grabber_->setAttribute(Qt::WA_QuitOnClose, false);
  main_window_->set_windows(settings_panel_.get(), grabber_.get());
}

Program::~Program() = default;

}  // namespace rubrikon::app
