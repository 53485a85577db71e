#include "window_font.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace rubrikon::app {

QFont window_font() {
  QFont f;
  f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans Narrow"),
                 QStringLiteral("DejaVu Sans Condensed")});
  f.setPointSize(8);
  return f;
}

QFont system_sized_window_font() {
  QFont f = window_font();
  f.setPointSizeF(std::max(f.pointSizeF(), QApplication::font().pointSizeF()));
  return f;
}

double layout_scale() {
  const double given = QFontMetricsF(window_font()).height();
  const double now = QFontMetricsF(system_sized_window_font()).height();
  return given > 0 ? std::max(1.0, now / given) : 1.0;
}

QRect scaled_rect(const QRect& r, double scale) { return scaled_rect(r, scale, scale); }

QRect scaled_rect(const QRect& r, double across, double down) {
  const auto px = [](int v, double k) { return static_cast<int>(std::lround(v * k)); };
  return QRect(px(r.x(), across), px(r.y(), down), px(r.width(), across), px(r.height(), down));
}

}  // namespace rubrikon::app

namespace rubrikon::app {

QString shipped_font_dir() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/fonts/truetype/rubrikon");
}

int add_shipped_fonts(const QString& dir) {
  int added = 0;
  const QStringList files = QDir(dir).entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files);
  for (const QString& f : files) {
    const QString base = QFileInfo(f).completeBaseName();
    // "Ponomar.ttf" is the family Ponomar: known already when installed.
    if (QFontDatabase::hasFamily(base)) continue;
    if (QFontDatabase::addApplicationFont(QDir(dir).filePath(f)) >= 0) ++added;
  }
  return added;
}

}  // namespace rubrikon::app
