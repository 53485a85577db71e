#pragma once
// The one place where the working text meets the editor.
//
// The model (rubrikon::WorkingText) counts positions from 1 and a line end
// CR LF as two characters, as every pass expects; QTextDocument counts from 0,
// a paragraph break as one character and a character outside the Basic
// Multilingual Plane as two. Every translation between the two counts goes
// through document_position(), so the word a manual stage asks about is the
// word the editor selects.

#include <QList>
#include <QObject>
#include <QTextCharFormat>
#include <QTextEdit>
#include <vector>

#include "rubrikon/char_format.h"
#include "rubrikon/working_text.h"

class QMimeData;

namespace rubrikon::app {

// One model character a stage has written: position (from 1), character,
// format, and what the model keeps beside it (its typed stress mark and the
// superscript letter its titla holds), which the editor must go on carrying.
struct CharChange {
  int pos = 0;
  char32_t ch = 0;
  CharFormat format;
  bool stress_mark = false;
  char32_t superscript = 0;
};
using CharChanges = QList<CharChange>;

class EditorBridge : public QObject {
  Q_OBJECT
 public:
  explicit EditorBridge(QTextEdit* editor, QObject* parent = nullptr);

  // Replaces the editor's whole content by `text` in one edit block, each
  // character in the font of its face, size, style and colour. What the model
  // keeps beside a character (a typed stress mark, the superscript letter of
  // its titla) rides on the character's format, out of sight, so that typing,
  // deleting, undo and redo carry it as they carry the character.
  void fill(const WorkingText& text);
  // The editor's whole content as a working text, every paragraph break a
  // CR LF, every character with the format it shows, read as a loaded
  // document is (rubrikon/typed_text.h): typed or pasted stress marks, ё and
  // invisible characters are taken into the text, and out of the editor, so
  // that each position still names the same character in both.
  WorkingText read();
  // The same text without taking it as the model: the bridge's sync state and
  // position map stay as they are. For views that only look at the text.
  WorkingText snapshot() const;

  // True while the editor shows exactly what was last filled or read: no
  // typing, paste or other edit has been made behind the bridge's back.
  bool in_sync() const { return in_sync_; }

  // Model position (from 1) -> document position (from 0). The LF of a CR LF
  // pair maps onto the paragraph break, like its CR.
  int document_position(int pos) const;

  // Selects `count` model characters from `pos` (count 0: places the cursor).
  void select(int pos, int count);
  // Writes one model character at `pos` with `format`; the text keeps its length.
  void replace_char(int pos, char32_t ch, const CharFormat& format);
  // Writes several, in one edit: the editor lays out and signals its change
  // once, however many places there are.
  void replace_chars(const CharChanges& changes);
  // The same for an answer at many places, without holding the window: when
  // the changes reach over kLazyLayoutSpan model positions or more, the
  // editor gets a fresh layout first, which lays the text out on later turns
  // of the event loop (the editor's layout would lay out the whole stretch
  // from the first change to the last before the edit returns).
  void replace_chars_lazily(CharChanges changes);
  static constexpr int kLazyLayoutSpan = 512 * 1024;

  static QTextCharFormat to_qt(const CharFormat& format);
  // `fallback` supplies what the editor's own font gives a character whose
  // format leaves it unset.
  static CharFormat from_qt(const QTextCharFormat& format, const QFont& fallback);

 private:
  void rebuild_map(const WorkingText& text);
  void on_contents_change(int position, int removed, int added);
  void absorb_typed(const WorkingText& model);

  QTextEdit* editor_;
  // Where the two counts drift apart: from model position `from` on, the
  // document position is lower by `drop` in total (a CR LF pair gives one,
  // a character outside the BMP gives minus one).
  struct Shift {
    int from;
    int drop;
  };
  std::vector<Shift> shifts_;
  bool in_sync_ = true;
  int own_edits_ = 0;
};

// The program's text editor: a QTextEdit whose copy, cut, paste and drag
// carry what rides invisibly on the characters' formats (the stress marks and
// superscript letters the bridge puts there), which the rich text of the
// clipboard cannot hold: a superscript letter goes with its letter wherever
// the text is moved or copied to within the program.
class WorkingTextEdit : public QTextEdit {
 public:
  using QTextEdit::QTextEdit;

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace rubrikon::app
