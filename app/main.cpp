// rubrikon: the desktop program. Its database directory is the directory it
// is started in when that holds bases, else the user's database (see
// rubrikon/database_dir.h).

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
