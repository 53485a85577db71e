#pragma once
// The words to check: after a run, the words the conversion is least sure
// of (rubrikon/review/review.h) get a coloured wavy underline in the editor
// and on the Church Slavonic view. The underline is drawn over the text, not
// written into it, so the saved document never keeps it.
//
// Next (F8, the "Check >>" button) and Previous (Shift+F8, "<< Check") select
// the next or the previous marked word after or before the cursor, going
// round at the ends; Ctrl+F8 confirms the word at the cursor: its mark goes
// and the next one is selected. A word that is edited (a letter typed,
// deleted or given another face inside it) loses its mark; text typed just
// before or after it leaves the mark as it was. A new run, or a document
// loaded, starts again from no marks.

#include <QColor>
#include <QObject>
#include <QTextCursor>
#include <optional>
#include <vector>

#include "rubrikon/review/error_base.h"
#include "rubrikon/working_text.h"

class QTextEdit;

namespace rubrikon::app {

class ChurchSlavonicView;
class EditorBridge;

class ReviewMarks : public QObject {
  Q_OBJECT
 public:
  ReviewMarks(QTextEdit& editor, QObject* parent = nullptr);
  // The page over the editor that shows it as Church Slavonic: marked too.
  void set_view(ChurchSlavonicView* view);

  // Marks the words of `text`, which the editor shows (its positions mapped
  // by `bridge`), that the review flags: those under the shipped threshold,
  // or the share `share` of all the words. Returns how many.
  // `errors`: the database's error base, which the score reads when given.
  int mark(const WorkingText& text, const EditorBridge& bridge, std::optional<double> share = std::nullopt,
           const review::ErrorBase* errors = nullptr);
  void clear();

  int count() const { return static_cast<int>(marks_.size()); }
  // A mark's characters in the editor's document, [from, to).
  struct Span {
    int from, to;
    friend bool operator==(const Span&, const Span&) = default;
  };
  std::vector<Span> spans() const;

  // Select the next / previous marked word after / before the cursor (round
  // at the ends); false when there is none.
  bool next();
  bool previous();
  // The word at the cursor loses its mark and the next one is selected;
  // false when the cursor is on no marked word.
  bool confirm();

  static QColor colour();

 Q_SIGNALS:
  void countChanged(int count);

 private:
  struct Mark {
    QTextCursor from, to;  // the word's first character and the place after its last
    int length;
  };
  void on_contents_change(int position, int removed, int added);
  void select(std::size_t i);
  void apply();
  // The mark the cursor is on; marks_.size() when none.
  std::size_t at_cursor() const;

  QTextEdit& editor_;
  ChurchSlavonicView* view_ = nullptr;
  std::vector<Mark> marks_;
};

}  // namespace rubrikon::app
