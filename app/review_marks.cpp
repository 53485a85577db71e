/*
 * Scores the words of a text and keeps the flagged ones as pairs of cursors that follow edits in
 * the editor. Marks are dropped when their word is edited or confirmed, and each such change
 * redraws the underlines in the editor and, if a view is set, on its page. Moving between marks
 * works from the editor's cursor, so no current mark is stored.
 */
#include "review_marks.h"

#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

#include "church_slavonic_view.h"
#include "editor_bridge.h"
#include "rubrikon/review/review.h"

namespace rubrikon::app {

ReviewMarks::ReviewMarks(QTextEdit& editor, QObject* parent) : QObject(parent), editor_(editor) {
  // The document's signal, connected again when the editor gets another.
  auto watch = [this] {
    // This runs at every text change, so the connection must be unique, or one edit would reach
    // the handler several times.
    connect(editor_.document(), &QTextDocument::contentsChange, this, &ReviewMarks::on_contents_change,
            Qt::UniqueConnection);
  };
  watch();
  connect(&editor_, &QTextEdit::textChanged, this, watch);
}

void ReviewMarks::set_view(ChurchSlavonicView* view) {
  view_ = view;
  if (view_) connect(view_, &ChurchSlavonicView::pageDrawn, this, &ReviewMarks::apply);
}

QColor ReviewMarks::colour() { return QColor(0xE0, 0x60, 0x00); }

int ReviewMarks::mark(const WorkingText& text, const EditorBridge& bridge, std::optional<double> share,
                      const review::ErrorBase* errors) {
  marks_.clear();
  const review::Model& model = review::shipped_model(errors);
  const auto words = review::flagged(review::score_words(text, model, errors), model, share);
  QTextDocument* doc = editor_.document();
  for (const review::WordScore& w : words) {
    const int from = bridge.document_position(w.start);
    // The end comes from the last letter's position plus one, so no character after the word is
    // needed. A word of four letters at 10 gets from 10, to 14 and length 4.
    const int to = bridge.document_position(w.start + w.length - 1) + 1;
    Mark m{QTextCursor(doc), QTextCursor(doc), to - from};
    m.from.setPosition(from);
    m.to.setPosition(to);
    // Text typed right after the word stays out of it.
    m.to.setKeepPositionOnInsert(true);
    marks_.push_back(std::move(m));
  }
  apply();
  Q_EMIT countChanged(count());
  return count();
}

void ReviewMarks::clear() {
  if (marks_.empty()) return;
  marks_.clear();
  apply();
  Q_EMIT countChanged(0);
}

std::vector<ReviewMarks::Span> ReviewMarks::spans() const {
  std::vector<Span> out;
  for (const Mark& m : marks_) out.push_back({m.from.position(), m.to.position()});
  return out;
}

void ReviewMarks::on_contents_change(int position, int removed, int added) {
  if (marks_.empty()) return;
  // The cursors have followed the edit: a word that lost or gained letters
  // has another length, one that had a letter replaced or a face changed
  // overlaps what was added.
  const auto before = marks_.size();
  // With a word at 10 to 14, replacing the letter at 12 leaves the length at 4, but 12 < 14 and 13
  // > 10, so the mark goes. A letter typed at 14 fails the first test and the mark stays. One
  // typed at 10 moves the word to 11, and 11 > 11 fails too.
  std::erase_if(marks_, [&](const Mark& m) {
    const int from = m.from.position(), to = m.to.position();
    if (to - from != m.length) return true;
    return (added > 0 || removed > 0) && position < to && position + added > from;
  });
  if (marks_.size() != before) {
    apply();
    Q_EMIT countChanged(count());
  }
}

// Gives the first mark that holds the whole selection, both ends included, or marks_.size() when
// there is none. Callers must test for that value before using it as an index.
std::size_t ReviewMarks::at_cursor() const {
  const QTextCursor c = editor_.textCursor();
  const int p = c.selectionStart(), q = c.selectionEnd();
  for (std::size_t i = 0; i < marks_.size(); ++i)
    if (marks_[i].from.position() <= p && q <= marks_[i].to.position()) return i;
  return marks_.size();
}

// Needs a valid index. The page is moved only while the view is shown and has a range for the
// word.
void ReviewMarks::select(std::size_t i) {
  QTextCursor c(editor_.document());
  c.setPosition(marks_[i].from.position());
  c.setPosition(marks_[i].to.position(), QTextCursor::KeepAnchor);
  editor_.setTextCursor(c);
  editor_.ensureCursorVisible();
  if (view_ && view_->shown()) {
    const QTextCursor on_page = view_->page_range(marks_[i].from.position(), marks_[i].to.position());
    if (!on_page.isNull()) {
      view_->page().setTextCursor(on_page);
      view_->page().ensureCursorVisible();
    }
  }
}

bool ReviewMarks::next() {
  if (marks_.empty()) return false;
  const int p = editor_.textCursor().selectionEnd();
  // A bare cursor at a word's first letter has that word's start equal to p, so the mark under the
  // cursor must be skipped by index or the search would stay on it.
  const std::size_t here = at_cursor();
  std::size_t i = 0;
  while (i < marks_.size() && (marks_[i].from.position() < p || i == here)) ++i;
  select(i < marks_.size() ? i : 0);
  return true;
}

bool ReviewMarks::previous() {
  if (marks_.empty()) return false;
  const int p = editor_.textCursor().selectionStart();
  std::size_t i = marks_.size();
  while (i > 0 && marks_[i - 1].to.position() > p) --i;
  // Past the first mark the search wraps to the last.
  select(i > 0 ? i - 1 : marks_.size() - 1);
  return true;
}

bool ReviewMarks::confirm() {
  const std::size_t i = at_cursor();
  if (i == marks_.size()) return false;
  marks_.erase(marks_.begin() + static_cast<std::ptrdiff_t>(i));
  apply();
  Q_EMIT countChanged(count());
  // After the erase, index i is the mark that followed the confirmed one; if that was the last,
  // selection returns to the first.
  if (!marks_.empty()) select(i < marks_.size() ? i : 0);
  return true;
}

// Rebuilds both lists from all the marks, as setExtraSelections replaces what was there; with no
// marks this removes the underlines. Extra selections leave the document itself unchanged, so
// drawing them does not set off on_contents_change.
void ReviewMarks::apply() {
  QTextCharFormat underline;
  underline.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  underline.setUnderlineColor(colour());
  QList<QTextEdit::ExtraSelection> in_editor, on_page;
  for (const Mark& m : marks_) {
    QTextEdit::ExtraSelection s;
    s.cursor = QTextCursor(editor_.document());
    s.cursor.setPosition(m.from.position());
    s.cursor.setPosition(m.to.position(), QTextCursor::KeepAnchor);
    s.format = underline;
    in_editor.push_back(s);
    if (view_) {
      QTextEdit::ExtraSelection t;
      t.cursor = view_->page_range(m.from.position(), m.to.position());
      t.format = underline;
      if (!t.cursor.isNull()) on_page.push_back(t);
    }
  }
  editor_.setExtraSelections(in_editor);
  if (view_) view_->page().setExtraSelections(on_page);
}

}  // namespace rubrikon::app
