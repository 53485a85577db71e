#pragma once
// The "Unicode preview" window: the working text as Unicode Church Slavonic,
// drawn in a font that has every letter and mark the export writes, so the
// converted text can be read without the Irmologion fonts. "Export Unicode…"
// saves it as UTF-8 text or as a web page, the same files the command line's
// export writes.
//
// The window only looks at the text. While the editor is the user's it reads
// the main window's working text; during a run, when the stage workers own
// that model, it reads what the editor shows instead, which is filled after
// every stage and follows the manual answers. Changes are taken in after a
// short pause, so typing is not slowed down by a redraw per key, and at once
// after each stage; only the paragraphs that changed are drawn again
// (preview_document.h). A hidden window does no work.
//
// Beside the export button, "Drop cap on paragraph" chooses the paragraph
// (from 1; "none" by default) whose first letter, with its marks, the ODF
// and XeLaTeX documents set as a drop cap, as the command line's --drop-cap.

#include <QFont>
#include <QString>
#include <QTextCharFormat>
#include <QWidget>
#include <string>

#include "preview_document.h"
#include "rubrikon/unicode/page_export.h"
#include "rubrikon/working_text.h"

class QMenu;
class QSpinBox;
class QTextEdit;
class QTimer;

namespace rubrikon::app {

class Dialogs;
class MainWindow;

class UnicodePreview : public QWidget {
  Q_OBJECT
 public:
  UnicodePreview(MainWindow& form, Dialogs& dialogs, QWidget* parent = nullptr);

  // Gives the main window's editor a context menu with "Unicode preview" and
  // "Export Unicode…" after its standard entries.
  void install_editor_menu(QTextEdit& editor);
  // The two entries, added to `menu`.
  void add_actions(QMenu& menu);

  // Shows the window in front, up to date.
  void open();
  // "Export Unicode…": asks for a file name; a name ending in .txt gets UTF-8
  // text, one in .html or .htm a web page, .odt an ODF text document and .tex
  // a XeLaTeX document, the last two with the drop cap chosen.
  void export_unicode();
  // Writes `text` to `path` as the Unicode file `format` names, with the drop
  // cap chosen, as the export does; a web page is titled with the document's
  // name (else the file's). Throws what writing throws.
  void write_page(const QString& path, unicode::PageFormat format, const WorkingText& text) const;
  // The paragraph chosen for the drop cap (from 1), 0 for none.
  int drop_cap_paragraph() const;
  void set_drop_cap_paragraph(int paragraph);

  // Redraws from the current text now (when shown).
  void refresh();
  // What the window shows, one paragraph a line (for the tests).
  QString shown_text() const;

  // The names, in order of preference, of the faces the preview draws in.
  static QStringList font_families();
  // The page's font, and how a character of a format is drawn on it.
  static QFont page_font();
  static QTextCharFormat char_format(const CharFormat& f);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  WorkingText current_text() const;
  void schedule();

  MainWindow& form_;
  bool placed_ = false;  // the first opening has placed the window on the screen
  Dialogs& dialogs_;
  QTextEdit* view_;
  QSpinBox* drop_cap_;
  QTimer* debounce_;
  PreviewDocument shown_;  // what view_ shows; redrawn where the text changed
  bool stale_ = true;
};

}  // namespace rubrikon::app
