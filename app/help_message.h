#pragma once
// The fixed summary that the main window's "Help" button shows.

#include <QString>

namespace rubrikon::app {

// Lines end with CR alone, as in every message the system builds.
QString help_message();

}  // namespace rubrikon::app
