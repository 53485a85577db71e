#include "program.h"

#include <QPointer>
#include <QString>

#include "grabber_window.h"
#include "main_window.h"
#include "rubrikon/bases/write_lock.h"
#include "settings_panel.h"

namespace rubrikon::app {

void show_lock_waits_in(TForm1& window, std::chrono::milliseconds give_up_after) {
  bases::LockWaiting waiting;
  waiting.timeout = give_up_after;
  waiting.notice = [target = QPointer<TForm1>(&window)](const std::string& notice) {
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
  form1_ = std::make_unique<TForm1>(settings_, dialogs);
  form2_ = std::make_unique<TForm2>(settings_);
  form3_ = std::make_unique<TForm3>();
  // Closing the main window ends the program, whatever else is open.
  form2_->setAttribute(Qt::WA_QuitOnClose, false);
  form3_->setAttribute(Qt::WA_QuitOnClose, false);
  form1_->set_windows(form2_.get(), form3_.get());
}

Program::~Program() = default;

}  // namespace rubrikon::app
