#pragma once
// The Church Slavonic view: without the Irmologion fonts the editor can only
// show their raw letters ("Egw", "t" for ѿ, no accents), so the main window
// lays a read-only page over the editor that shows the same text as Unicode
// Church Slavonic, drawn as the Unicode preview draws it.
//
// The page never edits. The editor below keeps the document (its faces,
// bytes and every position the stages and the manual answers use) exactly as
// it is; the page only reads the working text. So nothing has to translate a
// position between the two: while a run goes on (the stages fill and mark
// the editor) or while the user edits, the editor shows itself, and the page
// comes back when a run ends or the user turns the view on again.
//
// The page covers the editor while the view is on, no run is going, the user
// is not editing, and the text holds letters of the Irmologion faces (typed
// Russian looks the same either way). A click on the page, a letter typed on
// it, or the editor taking the focus, starts editing: the page goes and the
// editor's cursor is put before the letter that was clicked (or that the
// page's cursor stands before), where the typed letter then lands. A drag
// selects text on the page instead, which the usual keys copy as Unicode.

#include <QObject>
#include <QPoint>
#include <QString>

#include "preview_document.h"

class QPushButton;
class QTextCursor;
class QTextEdit;
class QTimer;

namespace rubrikon::app {

class MainWindow;

class ChurchSlavonicView : public QObject {
  Q_OBJECT
 public:
  // `toggle` is the window's checkable "Church Slavonic view" button; it
  // starts checked when the Irmologion fonts are missing.
  ChurchSlavonicView(MainWindow& form, QTextEdit& editor, QPushButton& toggle, bool fonts_missing);

  // Whether the Irmologion family is installed.
  static bool irmologion_fonts_installed();

  bool on() const;
  void set_on(bool on);
  // True while the page covers the editor.
  bool shown() const;
  // The page, one paragraph a line (for the tests).
  QString shown_text() const;
  QTextEdit& page() { return *page_; }
  // A new document was loaded: the user is no longer editing the old one.
  void document_replaced();
  // The page's characters that show the editor's characters [from, to)
  // (document positions of one paragraph); a null cursor when the page does
  // not show that paragraph.
  QTextCursor page_range(int from, int to) const;

 Q_SIGNALS:
  // The page was drawn anew (marks drawn over it go again).
  void pageDrawn();

 public:
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void schedule();
  void update_shown();
  // Hides the page and gives the editor the focus; its cursor goes where
  // `at`, a cursor on the page, stands (left where it is when null).
  void start_editing(const QTextCursor& at);

  QPoint pressed_at_;  // where the left button last went down on the page
  bool has_irmologion_text();

  MainWindow& form_;
  QTextEdit& editor_;
  QPushButton& toggle_;
  QTextEdit* page_;
  QTimer* debounce_;
  PreviewDocument drawn_;
  bool editing_ = false;
};

}  // namespace rubrikon::app
