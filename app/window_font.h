#pragma once
// The font that every window of the program gives its controls.

#include <QFont>
#include <QRect>
#include <QString>

namespace rubrikon::app {

// "MS Sans Serif", 8 point. Where that face is missing (every Linux desktop)
// the narrow Liberation face keeps the captions inside the small fixed-size
// buttons they were laid out for.
QFont window_font();

// The window's font at the size the system's own font has (never smaller
// than window_font()), and how much larger than window_font() its lines are:
// the factor by which the window's layout grows so that every caption fits.
QFont system_sized_window_font();
double layout_scale();
// `r` grown by `scale` about the origin, rounded to whole pixels.
QRect scaled_rect(const QRect& r, double scale);
// `r` grown by `across` in x and by `down` in y.
QRect scaled_rect(const QRect& r, double across, double down);

}  // namespace rubrikon::app

namespace rubrikon::app {

// Where the program's own fonts are: share/fonts/truetype/rubrikon beside the
// folder the program is in (the installed /usr/share/fonts/... and, in a
// build tree, the build folder's share/).
QString shipped_font_dir();

// Makes every .ttf and .otf in `dir` known to the program unless its
// families already are (fontconfig finds the installed ones itself); returns
// how many files were added. A missing folder adds none.
int add_shipped_fonts(const QString& dir);

}  // namespace rubrikon::app
