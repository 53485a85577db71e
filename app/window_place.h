#pragma once
// Where the main window opens: where the user left it last time, when that
// place is still on a screen, else centred on the screen at a size that uses
// it (the layout grows from its smallest size with the window).

#include <QByteArray>
#include <QRect>
#include <QSize>

class QWidget;

namespace rubrikon::app {

// The size and place for a first opening on a screen whose free area is
// `available`: most of it, centred, never below `smallest`.
QRect opening_geometry(const QRect& available, const QSize& smallest);

// Puts `window` where it was left (the settings' saved geometry), or at its
// opening geometry on its screen; remember_window_place saves it on close.
void restore_window_place(QWidget& window);
void remember_window_place(const QWidget& window);

}  // namespace rubrikon::app
