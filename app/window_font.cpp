#include "window_font.h"

#include <QApplication>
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

QRect scaled_rect(const QRect& r, double scale) {
  const auto px = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  return QRect(px(r.x()), px(r.y()), px(r.width()), px(r.height()));
}

}  // namespace rubrikon::app
