#pragma once
// The document the Unicode preview shows, kept equal to what drawing the
// whole working text would give, while redrawing only the paragraphs that
// changed since the last text it was given.
//
// A 1 MB text takes about half a second to convert and lay out whole, and an
// edit touches a paragraph or a few. So the last text shown is kept, compared
// with the new one from both ends, and only the paragraphs between the
// unchanged head and tail are converted and put in place of the old blocks;
// Qt then lays out only those.
//
// Why that is enough: a paragraph's Unicode form depends on its own
// characters and formats alone (a letter's form looks at the next character,
// and a line end is never a letter), and whether a paragraph starts at a
// position depends only on the character there and the one before it (CR LF
// is one line end). So a paragraph is shown as it was when it lies, with its
// line end and the start of the paragraph after it, in the unchanged head, or
// when it starts past the first character of the unchanged tail.

#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextEdit>
#include <vector>

#include "rubrikon/working_text.h"

namespace rubrikon::app {

// The characters of a selection, a no-break space kept (QTextEdit's plain
// text makes it a plain space), paragraphs ended by LF.
QString characters_of(const QTextCursor& selection);

// A read-only view of the Unicode text whose copy gives the characters as
// shown: QTextEdit's own plain text of a selection turns every no-break
// space into a plain one, which a typesetter then breaks at.
class UnicodeTextView : public QTextEdit {
 public:
  using QTextEdit::QTextEdit;
  // The selection's characters, a no-break space kept, paragraphs ended by LF.
  QString selected_characters() const;

 protected:
  QMimeData* createMimeDataFromSelection() const override;
};

class PreviewDocument {
 public:
  // How a character format is shown.
  using FormatMaker = QTextCharFormat (*)(const CharFormat&);
  explicit PreviewDocument(FormatMaker format_of) : format_of_(format_of) {}

  // Draws `text` whole into `doc`, which must be empty, and remembers it as
  // the text shown there. Returns the number of paragraphs drawn.
  int draw_all(QTextDocument& doc, WorkingText text);

  // Brings `doc`, drawn last by this object, up to `text`: afterwards it
  // holds what draw_all(text) would give. Returns how many paragraphs were
  // drawn (0 when nothing changed). Before any draw_all(), draws `doc` whole.
  int update(QTextDocument& doc, WorkingText text);

  bool has_text() const { return drawn_; }
  // Where each character of the shown paragraph `block` (counted from 0)
  // begins in the block, as unicode::utf16_starts gives it; {0} for a block
  // it has not drawn.
  std::vector<int> utf16_starts(int block) const;
  // The document was replaced: the next update() draws whole.
  void forget() { drawn_ = false; }

 private:
  void insert_paragraph(QTextCursor& cursor, const WorkingText& text, int start) const;

  FormatMaker format_of_;
  bool drawn_ = false;
  WorkingText shown_;
  std::vector<int> starts_;  // shown_'s paragraph starts, 1-based
};

}  // namespace rubrikon::app
