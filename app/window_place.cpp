#include "window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <algorithm>

namespace rubrikon::app {

namespace {

const char* const kGeometrySetting = "main_window/geometry";
// The share of the free area a first opening takes, each way.
constexpr double kShare = 0.85;

QSettings settings() { return QSettings(QStringLiteral("rubrikon"), QStringLiteral("rubrikon")); }

}  // namespace

QRect opening_geometry(const QRect& available, const QSize& smallest) {
  const QSize size(std::max(smallest.width(), static_cast<int>(available.width() * kShare)),
                   std::max(smallest.height(), static_cast<int>(available.height() * kShare)));
  QRect r(QPoint(0, 0), size);
  r.moveCenter(available.center());
  // A screen smaller than the smallest size: the window's top left corner
  // stays on it.
  r.moveTopLeft(QPoint(std::max(r.left(), available.left()), std::max(r.top(), available.top())));
  return r;
}

void restore_window_place(QWidget& window) {
  const QByteArray saved = settings().value(QLatin1String(kGeometrySetting)).toByteArray();
  if (!saved.isEmpty() && window.restoreGeometry(saved)) return;
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  window.setGeometry(opening_geometry(screen->availableGeometry(), window.minimumSize()));
}

void remember_window_place(const QWidget& window) {
  auto s = settings();
  s.setValue(QLatin1String(kGeometrySetting), window.saveGeometry());
}

}  // namespace rubrikon::app
