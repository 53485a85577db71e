#pragma once
// The font that every window of the program gives its controls.

#include <QFont>

namespace rubrikon::app {

// "MS Sans Serif", 8 point. Where that face is missing (every Linux desktop)
// the narrow Liberation face keeps the captions inside the small fixed-size
// buttons they were laid out for.
QFont window_font();

}  // namespace rubrikon::app
