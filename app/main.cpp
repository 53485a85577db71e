// rubrikon: the desktop program. Its database directory is the directory it
// is started in when that holds bases, else the user's database (see
// rubrikon/database_dir.h). A document named on the command line (as the
// desktop menu passes one) is loaded at start as Load would load it.

#include <QApplication>

#include <QStringList>
#include <optional>
#include <utility>
#include "window_font.h"

#include "dialogs.h"
#include "main_window.h"
#include "program.h"
#include "rubrikon/signal_cleanup.h"
#include "translation.h"
#include "window_place.h"

namespace {

// The real dialogs, except that the first open-file dialog is answered with
// the document of the command line.
class CommandLineDialogs final : public rubrikon::app::Dialogs {
 public:
  std::optional<QString> document;

  std::optional<QString> open_file(QWidget* parent, const QString& title) override {
    if (document) return std::exchange(document, std::nullopt);
    return real_.open_file(parent, title);
  }
  std::optional<QString> open_folder(QWidget* parent, const QString& title) override {
    return real_.open_folder(parent, title);
  }
  std::optional<QString> save_file(QWidget* parent) override { return real_.save_file(parent); }
  std::optional<QString> open_document(QWidget* parent, const QString& title, const QString& folder) override {
    if (document) return std::exchange(document, std::nullopt);
    return real_.open_document(parent, title, folder);
  }
  std::optional<QString> save_document(QWidget* parent, const QString& folder, const QString& name) override {
    return real_.save_document(parent, folder, name);
  }
  rubrikon::app::Answer confirm(QWidget* parent, const QString& text) override { return real_.confirm(parent, text); }
  void message(QWidget* parent, const QString& text) override { real_.message(parent, text); }
  void error(QWidget* parent, const QString& text) override { real_.error(parent, text); }

 private:
  rubrikon::app::QtDialogs real_;
};

}  // namespace

int main(int argc, char** argv) {
  // A signal that ends the program (a logout's SIGTERM, SIGHUP) removes the
  // scratch copies a sort or a save has beside a base.
  rubrikon::install_signal_cleanup();
  QApplication app(argc, argv);
  QApplication::setApplicationName(rubrikon::app::kApplicationTitle);
  // The Church Slavonic font the views draw in, found beside the program
  // when fontconfig does not know it (a build tree, an unpacked copy).
  rubrikon::app::add_shipped_fonts(rubrikon::app::shipped_font_dir());
  // Russian under a Russian locale or when the setting asks for it; the
  // English texts as written otherwise.
  rubrikon::app::install_translation(
      app, rubrikon::app::chosen_language(QLocale::system(), rubrikon::app::language_setting()));
  CommandLineDialogs dialogs;
  rubrikon::app::Program program(dialogs);
  // Another program writing to the database (a script with rubrikon-cli)
  // makes a writer here wait half a minute at most.
  rubrikon::app::show_lock_waits_in(program.main_window(), std::chrono::seconds(30));
  // Where the user left the window, or most of the screen the first time;
  // remembered when the program ends.
  rubrikon::app::restore_window_place(program.main_window());
  QObject::connect(&app, &QApplication::aboutToQuit, &app,
                   [&program] { rubrikon::app::remember_window_place(program.main_window()); });
  program.main_window().show();
  const QStringList args = QApplication::arguments();
  if (args.size() > 1) {
    dialogs.document = args.at(1);
    program.main_window().on_load_clicked();
  }
  return app.exec();
}
