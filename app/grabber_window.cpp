#include "grabber_window.h"

#include "window_font.h"

namespace rubrikon::app {

TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("TARVELN BASE GRABBER"));
  setFont(window_font());
  move(202, 53);
  resize(455, 441);  // the client area inside the 463 x 468 frame
}

void TForm3::showEvent(QShowEvent* event) {
  grabber_busy_ = true;
  QWidget::showEvent(event);
}

void TForm3::closeEvent(QCloseEvent* event) {
  grabber_busy_ = false;
  QWidget::closeEvent(event);
}

void TForm3::hideEvent(QHideEvent* event) {
  // Hiding by any way counts as closing: the flag must never outlive the window.
  grabber_busy_ = false;
  QWidget::hideEvent(event);
}

}  // namespace rubrikon::app
