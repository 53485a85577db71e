#pragma once
// The base grabber window (TForm3). For now only its frame and the flag that
// keeps the main window's commands away while it is open.

#include <QWidget>
#include <atomic>

namespace rubrikon::app {

class TForm3 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm3(QWidget* parent = nullptr);

  // Set while the window is shown; the main window's busy test reads it.
  bool grabber_busy() const { return grabber_busy_; }

 protected:
  void showEvent(QShowEvent* event) override;    // FormShow
  void closeEvent(QCloseEvent* event) override;  // FormClose
  void hideEvent(QHideEvent* event) override;

 private:
  std::atomic<bool> grabber_busy_{false};
};

}  // namespace rubrikon::app
