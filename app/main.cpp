// rubrikon: the desktop program. Its database directory is the directory it
// is started in.

#include <QApplication>

#include "dialogs.h"
#include "main_window.h"
#include "program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(rubrikon::app::kApplicationTitle);
  rubrikon::app::QtDialogs dialogs;
  rubrikon::app::Program program(dialogs);
  program.main_window().show();
  return app.exec();
}
