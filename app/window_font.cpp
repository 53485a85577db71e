#include "window_font.h"

#include <QStringList>

namespace rubrikon::app {

QFont window_font() {
  QFont f;
  f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans Narrow"),
                 QStringLiteral("DejaVu Sans Condensed")});
  f.setPointSize(8);
  return f;
}

}  // namespace rubrikon::app
