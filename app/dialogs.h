#pragma once
// Every file dialog and message box of the program goes through this one
// interface, so that the windows never block inside a modal loop of their own
// and the tests can answer in place of the user.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace rubrikon::app {

enum class Answer { Yes, No };

// A table for the user to read: a row per item, a column per part, each
// column named ("Korni": a word and its prefix, root, suffixes and rest).
struct ReportTable {
  QString title;
  QStringList headers;
  QList<QStringList> rows;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // The open-file dialog; `title` is empty for the platform's own title.
  // nullopt when the user cancels.
  virtual std::optional<QString> open_file(QWidget* parent, const QString& title) = 0;
  // The folder dialog ("Link bases"); nullopt when the user cancels.
  virtual std::optional<QString> open_folder(QWidget* parent, const QString& title) = 0;
  // The save-file dialog; nullopt when the user cancels.
  virtual std::optional<QString> save_file(QWidget* parent) = 0;
  // The dialogs of the document itself (Load, Save): they open in `folder`
  // and offer the document kinds by their filters; Save suggests `name`.
  // By default they are the plain dialogs above.
  virtual std::optional<QString> open_document(QWidget* parent, const QString& title, const QString& folder) {
    (void)folder;
    return open_file(parent, title);
  }
  virtual std::optional<QString> save_document(QWidget* parent, const QString& folder, const QString& name) {
    (void)folder;
    (void)name;
    return save_file(parent);
  }
  // The confirmation box with the buttons Yes and No.
  virtual Answer confirm(QWidget* parent, const QString& text) = 0;
  // The plain message box with an OK button. Lines of `text` are separated by
  // CR alone, as the system builds its messages.
  virtual void message(QWidget* parent, const QString& text) = 0;
  // A table in a window of its own that scrolls and fits the screen; by
  // default the plain message box, a line per row.
  virtual void table(QWidget* parent, const ReportTable& table);
  // The error box for a failed command.
  virtual void error(QWidget* parent, const QString& text) = 0;
};

// The window QtDialogs::table shows: the table, read-only, under a line that
// counts its rows, and a Close button; as large as its columns and rows
// need, never beyond the screen's free area (it scrolls instead).
std::unique_ptr<QDialog> table_window(QWidget* parent, const ReportTable& table);

// The real dialogs: QFileDialog and QMessageBox.
class QtDialogs final : public Dialogs {
 public:
  std::optional<QString> open_file(QWidget* parent, const QString& title) override;
  std::optional<QString> open_folder(QWidget* parent, const QString& title) override;
  std::optional<QString> save_file(QWidget* parent) override;
  std::optional<QString> open_document(QWidget* parent, const QString& title, const QString& folder) override;
  std::optional<QString> save_document(QWidget* parent, const QString& folder, const QString& name) override;
  Answer confirm(QWidget* parent, const QString& text) override;
  void message(QWidget* parent, const QString& text) override;
  void error(QWidget* parent, const QString& text) override;
  void table(QWidget* parent, const ReportTable& table) override;
};

// The filters of the document dialogs, the first one chosen, in the
// language installed: for Load, and for Save as.
QString document_filters();
QString save_filters();

// The title of the program in the task bar and of its message boxes, as
// written; application_title() is the same in the language installed, as
// the main window's own title is.
inline const QString kApplicationTitle = QStringLiteral("TARVELN Rubrikon  V3.98prerelease");
QString application_title();

}  // namespace rubrikon::app
