#include "editor_bridge.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "preview_document.h"
#include "rubrikon/typed_text.h"

namespace rubrikon::app {

namespace {

constexpr char32_t kCR = 0x0D, kLF = 0x0A;

// A typed stress mark is no character: the editor keeps it as a property of
// its vowel's format, invisible, so that it survives edits elsewhere and
// comes back into the model when the editor's text is read.
constexpr int kStressMarkProperty = QTextFormat::UserProperty + 18;
// The superscript letter a titled letter holds (гдⷭ҇и: ⷭ over д) rides the
// same way on its letter's format: the letter, the character it stands over,
// and a token of its own. Text typed right after the letter inherits its
// format, properties and all; it holds no superscript letter, and is told
// apart by its token, which is the token of the character before it, or by
// being another character.
constexpr int kSuperscriptProperty = QTextFormat::UserProperty + 19;
constexpr int kSuperscriptBaseProperty = QTextFormat::UserProperty + 20;
constexpr int kSuperscriptTokenProperty = QTextFormat::UserProperty + 21;

// Tokens are unique within the program (the editor is the GUI thread's).
qlonglong next_token() {
  static qlonglong next = 1;
  return next++;
}

// The editor's format of one model character: `q` with the invisible
// properties of its stress mark and superscript letter.
QTextCharFormat carried_format(QTextCharFormat q, char32_t ch, bool stress_mark, char32_t superscript) {
  if (stress_mark) q.setProperty(kStressMarkProperty, true);
  if (superscript != 0) {
    q.setProperty(kSuperscriptProperty, static_cast<uint>(superscript));
    q.setProperty(kSuperscriptBaseProperty, static_cast<uint>(ch));
    q.setProperty(kSuperscriptTokenProperty, next_token());
  }
  return q;
}

// What the clipboard carries beside the rich text: a line "OFFSET CHARACTER
// STRESS LETTER" (decimal; LETTER 0 for none) for each character of the
// copied stretch that holds a stress mark or a superscript letter, OFFSET
// counted in document positions from the stretch's start.
constexpr char kCarriedMime[] = "application/x-rubrikon-carried";

void append_char(QString& out, char32_t ch) {
  if (ch > 0xFFFF) {
    const char32_t v = ch - 0x10000;
    out += QChar(static_cast<char16_t>(0xD800 + (v >> 10)));
    out += QChar(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
  } else {
    out += QChar(static_cast<char16_t>(ch));
  }
}

// Counts the bridge's own edits, so that the document's change signal can tell
// them from the user's.
class OwnEdit {
 public:
  explicit OwnEdit(int& depth) : depth_(depth) { ++depth_; }
  ~OwnEdit() { --depth_; }
  OwnEdit(const OwnEdit&) = delete;
  OwnEdit& operator=(const OwnEdit&) = delete;

 private:
  int& depth_;
};

}  // namespace

EditorBridge::EditorBridge(QTextEdit* editor, QObject* parent) : QObject(parent), editor_(editor) {
  connect(editor_->document(), &QTextDocument::contentsChange, this, &EditorBridge::on_contents_change);
}

void EditorBridge::on_contents_change(int, int, int) {
  // Any edit of the user's, a mere change of format included, leaves the model
  // behind what the editor shows.
  if (own_edits_ == 0) in_sync_ = false;
}

QTextCharFormat EditorBridge::to_qt(const CharFormat& f) {
  QTextCharFormat q;
  q.setFontFamilies(QStringList{QString::fromStdString(f.face)});
  q.setFontPointSize(f.half_points / 2.0);
  q.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
  q.setFontItalic(f.italic);
  q.setFontUnderline(f.underline);
  if (f.color) q.setForeground(QColor(f.color->r, f.color->g, f.color->b));
  return q;
}

CharFormat EditorBridge::from_qt(const QTextCharFormat& q, const QFont& fallback) {
  CharFormat f;
  QString family;
  if (q.hasProperty(QTextFormat::FontFamilies)) {
    const QStringList families = q.fontFamilies().toStringList();
    if (!families.isEmpty()) family = families.constFirst();
  }
  if (family.isEmpty() && q.hasProperty(QTextFormat::FontFamily)) family = q.stringProperty(QTextFormat::FontFamily);
  if (family.isEmpty()) family = fallback.family();
  f.face = family.toStdString();
  const double points = q.hasProperty(QTextFormat::FontPointSize) ? q.fontPointSize() : fallback.pointSizeF();
  if (points > 0) f.half_points = static_cast<int>(std::lround(points * 2));
  f.bold = q.hasProperty(QTextFormat::FontWeight) ? q.fontWeight() >= QFont::Bold : fallback.bold();
  f.italic = q.hasProperty(QTextFormat::FontItalic) ? q.fontItalic() : fallback.italic();
  f.underline = q.hasProperty(QTextFormat::TextUnderlineStyle) || q.hasProperty(QTextFormat::FontUnderline)
                    ? q.fontUnderline()
                    : fallback.underline();
  if (q.hasProperty(QTextFormat::ForegroundBrush) && q.foreground().style() != Qt::NoBrush) {
    const QColor c = q.foreground().color();
    f.color = Rgb{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                  static_cast<std::uint8_t>(c.blue())};
  }
  return f;
}

void EditorBridge::rebuild_map(const WorkingText& text) {
  shifts_.clear();
  int drop = 0;
  const int n = text.length();
  for (int p = 1; p <= n; ++p) {
    const char32_t ch = text.unicode_at(p);
    if (ch == kCR && p < n && text.unicode_at(p + 1) == kLF) {
      shifts_.push_back({p + 1, ++drop});  // the LF has no document character of its own
      ++p;
    } else if (ch > 0xFFFF) {
      shifts_.push_back({p + 1, --drop});  // a surrogate pair takes two
    }
  }
}

int EditorBridge::document_position(int pos) const {
  auto it = std::upper_bound(shifts_.begin(), shifts_.end(), pos, [](int p, const Shift& s) { return p < s.from; });
  const int drop = it == shifts_.begin() ? 0 : std::prev(it)->drop;
  return pos - 1 - drop;
}

void EditorBridge::fill(const WorkingText& text) {
  OwnEdit guard(own_edits_);
  // The document is built apart from the editor and then handed to it: an
  // editor whose document grows under it lays out every insertion, which
  // makes a large document several times slower to fill. Undo stays off
  // while it is built; it would keep a second copy for no use.
  auto* doc = new QTextDocument(editor_);
  doc->setDefaultFont(editor_->font());
  doc->setUndoRedoEnabled(false);

  std::vector<std::optional<QTextCharFormat>> formats(text.formats().size());
  auto qt_format = [&](FormatId id) -> const QTextCharFormat& {
    if (id >= formats.size()) formats.resize(id + 1);
    if (!formats[id]) formats[id] = to_qt(text.formats().get(id));
    return *formats[id];
  };

  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  QString run;
  const int n = text.length();
  FormatId run_format = n > 0 ? text.format_id_at(1) : 0;
  for (int p = 1; p <= n; ++p) {
    const FormatId f = text.format_id_at(p);
    if (text.stress_mark_at(p) || text.superscript_at(p) != 0) {
      cursor.insertText(run, qt_format(run_format));
      run.clear();
      run_format = f;
      const char32_t ch = text.unicode_at(p);
      QString one;
      append_char(one, ch);
      cursor.insertText(one, carried_format(qt_format(f), ch, text.stress_mark_at(p), text.superscript_at(p)));
      continue;
    }
    if (f != run_format) {
      cursor.insertText(run, qt_format(run_format));
      run.clear();
      run_format = f;
    }
    const char32_t ch = text.unicode_at(p);
    if (ch == kCR || ch == kLF) {
      // One paragraph break for a CR LF pair, and one for a lone CR or LF.
      run += QChar(u'\n');
      if (ch == kCR && p < n && text.unicode_at(p + 1) == kLF) ++p;
    } else {
      append_char(run, ch);
    }
  }
  if (!run.isEmpty()) cursor.insertText(run, qt_format(run_format));
  cursor.endEditBlock();
  doc->setUndoRedoEnabled(true);

  // Documents of earlier fills are ours to free; the editor's first one is
  // its own, and setDocument() deletes it.
  QTextDocument* old = editor_->document();
  const bool ours = old->parent() == editor_;
  disconnect(old, nullptr, this, nullptr);
  editor_->setDocument(doc);
  connect(doc, &QTextDocument::contentsChange, this, &EditorBridge::on_contents_change);
  if (ours) old->deleteLater();

  // Text typed into an empty editor gets the typing format.
  if (n == 0) editor_->setCurrentCharFormat(to_qt(text.formats().get(text.typing_format())));
  rebuild_map(text);
  in_sync_ = true;
}

WorkingText EditorBridge::read() {
  WorkingText out = snapshot();
  // What is typed or pasted is read as a loaded document is: stress marks
  // become their vowel's flag, ё a flagged е, invisible characters go.
  read_as_typed(out);
  if (out.read_counts() != WorkingText::ReadCounts{}) absorb_typed(out);
  rebuild_map(out);
  in_sync_ = true;
  return out;
}

void EditorBridge::absorb_typed(const WorkingText& model) {
  // The editor is brought to what the model holds by editing it in place,
  // so the user's cursor and selection move with the text: a character the
  // reading dropped is deleted, ё and the like become their plain letter, and
  // a flagged vowel gets the invisible stress property.
  OwnEdit guard(own_edits_);
  QTextDocument* doc = editor_->document();
  QTextCursor c(doc);
  c.beginEditBlock();
  auto doc_char = [&](int at, int* units) -> char32_t {
    const QChar a = doc->characterAt(at);
    *units = 1;
    if (a.isHighSurrogate()) {
      const QChar b = doc->characterAt(at + 1);
      if (b.isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(a, b);
      }
    }
    return a.unicode();
  };
  auto select = [&](int from, int units) {
    c.setPosition(from);
    c.setPosition(from + units, QTextCursor::KeepAnchor);
  };
  auto marked = [&](int at, int units) {
    select(at, units);
    QTextCharFormat f = c.charFormat();
    f.setProperty(kStressMarkProperty, true);
    return f;
  };
  auto droppable = [](char32_t ch) {
    return ch == 0x0301 || ch == 0x0300 || ch == 0x00AD || (ch >= 0x200B && ch <= 0x200D) || ch == 0xFEFF;
  };
  bool in_step = true;
  const int n = model.length();
  int at = 0;
  int p = 1;
  while (p <= n && at < doc->characterCount() - 1) {
    int units = 1;
    const char32_t have = doc_char(at, &units);
    const char32_t want = model.unicode_at(p);
    const bool line_end = want == kCR && p < n && model.unicode_at(p + 1) == kLF;
    if (line_end && (have == QChar::ParagraphSeparator || have == QChar::LineSeparator)) {
      ++at;
      p += 2;
      continue;
    }
    if (have == want) {
      if (model.stress_mark_at(p)) {
        select(at + units, 0);
        if (!c.charFormat().boolProperty(kStressMarkProperty)) c.mergeCharFormat(marked(at, units));
      }
      at += units;
      ++p;
      continue;
    }
    select(at, units);
    if (model.stress_mark_at(p) && !line_end) {
      // ё Ё ѐ Ѐ ѝ Ѝ: the plain letter, flagged.
      const QTextCharFormat f = marked(at, units);
      c.insertText(QString(QChar(static_cast<char16_t>(want))), f);
      at += 1;
      ++p;
    } else if (droppable(have)) {
      c.removeSelectedText();  // a mark or an invisible character the reading dropped
    } else {
      in_step = false;
      break;
    }
  }
  // What is left after the model's last character was dropped too.
  while (in_step && at < doc->characterCount() - 1) {
    int units = 1;
    if (!droppable(doc_char(at, &units))) {
      in_step = false;
      break;
    }
    select(at, units);
    c.removeSelectedText();
  }
  if (in_step && p <= n) in_step = false;
  c.endEditBlock();
  // Never expected: the two differ by more than the reading took. The editor
  // then shows the model as it is.
  if (!in_step) fill(model);
}

WorkingText EditorBridge::snapshot() const {
  WorkingText out;
  QTextDocument* doc = editor_->document();
  const QFont fallback = editor_->font();
  // Fragments of equal format share an index in the document's format table.
  std::vector<std::optional<FormatId>> ids;
  auto model_format = [&](int index, const QTextCharFormat& q) {
    if (index < 0) return out.formats().intern(from_qt(q, fallback));
    const auto i = static_cast<std::size_t>(index);
    if (i >= ids.size()) ids.resize(i + 1);
    if (!ids[i]) ids[i] = out.formats().intern(from_qt(q, fallback));
    return *ids[i];
  };
  // The token of the last character read, 0 for one without a superscript
  // letter; a line end leaves it as it was, since what is typed after
  // Enter takes the format of the character before the break.
  qlonglong last_token = 0;
  struct Superscript {
    char32_t letter = 0, over = 0;
    qlonglong token = 0;
  };
  auto superscript_of = [](const QTextCharFormat& f) {
    Superscript s;
    if (!f.hasProperty(kSuperscriptProperty)) return s;
    s.letter = static_cast<char32_t>(f.property(kSuperscriptProperty).toUInt());
    s.over = static_cast<char32_t>(f.property(kSuperscriptBaseProperty).toUInt());
    s.token = f.property(kSuperscriptTokenProperty).toLongLong();
    return s;
  };
  auto append_text = [&](const QString& s, FormatId id, bool marked, const Superscript& sup) {
    for (qsizetype i = 0; i < s.size(); ++i) {
      char32_t ch = s[i].unicode();
      if (QChar::isHighSurrogate(ch) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        ch = QChar::surrogateToUcs4(s[i], s[i + 1]);
        ++i;
      }
      if (ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator) {
        out.append(kCR, id);
        out.append(kLF, id);
      } else {
        out.append(ch, id);
        // Only the fragment's first character: what is typed right after a
        // marked vowel takes its format, property and all.
        if (marked && i == 0) out.set_stress_mark(out.length(), true);
        if (sup.letter != 0 && ch == sup.over && sup.token != last_token) out.set_superscript(out.length(), sup.letter);
        last_token = sup.token;
      }
    }
  };

  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    if (b != doc->begin()) {
      // The paragraph break carries the format it was inserted with, which
      // the document keeps as the new block's character format.
      const FormatId id = model_format(-1, b.charFormat());
      out.append(kCR, id);
      out.append(kLF, id);
    }
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      const QTextCharFormat f = frag.charFormat();
      append_text(frag.text(), model_format(frag.charFormatIndex(), f), f.boolProperty(kStressMarkProperty),
                  superscript_of(f));
    }
  }
  if (out.length() == 0) out.set_typing_format(out.formats().intern(from_qt(editor_->currentCharFormat(), fallback)));
  return out;
}

void EditorBridge::select(int pos, int count) {
  QTextCursor c(editor_->document());
  // A position from a list older than the text may lie beyond it.
  const int last = editor_->document()->characterCount() - 1;
  const int from = std::clamp(document_position(pos), 0, last);
  c.setPosition(from);
  if (count > 0) c.setPosition(std::clamp(document_position(pos + count - 1) + 1, from, last), QTextCursor::KeepAnchor);
  editor_->setTextCursor(c);
  editor_->ensureCursorVisible();
}

void EditorBridge::replace_char(int pos, char32_t ch, const CharFormat& format) {
  replace_chars({CharChange{pos, ch, format}});
}

void EditorBridge::replace_chars(const CharChanges& changes) {
  OwnEdit guard(own_edits_);
  QTextCursor c(editor_->document());
  const int last = editor_->document()->characterCount() - 1;
  c.beginEditBlock();
  for (const CharChange& change : changes) {
    const int at = document_position(change.pos);
    if (at < 0 || at + 1 > last) continue;
    QString s;
    append_char(s, change.ch);
    const int units = editor_->document()->characterAt(at).isHighSurrogate() ? 2 : 1;
    c.setPosition(at);
    c.setPosition(std::min(at + units, last), QTextCursor::KeepAnchor);
    // A letter that keeps its character changes its format only (the accent
    // stages change the face), which the document does without a new fragment.
    const QTextCharFormat f = carried_format(to_qt(change.format), change.ch, change.stress_mark, change.superscript);
    if (c.selectedText() == s)
      c.setCharFormat(f);
    else
      c.insertText(s, f);
  }
  c.endEditBlock();
}

void EditorBridge::replace_chars_lazily(CharChanges changes) {
  if (changes.isEmpty()) return;
  const auto [first, last] = std::minmax_element(
      changes.begin(), changes.end(), [](const CharChange& a, const CharChange& b) { return a.pos < b.pos; });
  if (last->pos - first->pos >= kLazyLayoutSpan) {
    // The fresh layout lays out what is shown at once and the rest a stretch
    // at a time; the edit then waits for no layout. (2,504 places through
    // 5 MB held the window a second, or ten tenths in steps.)
    OwnEdit guard(own_edits_);
    QTextDocument* doc = editor_->document();
    doc->setDocumentLayout(nullptr);
    doc->documentLayout();  // the editor's kind, made again
  }
  replace_chars(changes);
}

QMimeData* WorkingTextEdit::createMimeDataFromSelection() const {
  std::unique_ptr<QMimeData> rich(QTextEdit::createMimeDataFromSelection());
  // The editor's own data lists only its own formats: its contents are
  // copied into plain data that can hold one more.
  auto* out = new QMimeData;
  for (const QString& format : rich->formats()) out->setData(format, rich->data(format));
  const QTextCursor sel = textCursor();
  const int from = sel.selectionStart(), to = sel.selectionEnd();
  QByteArray carried;
  // The rules of EditorBridge::snapshot(): a stress mark on a fragment's
  // first character, a superscript letter on its letter where the token
  // changes. The walk starts a block early for the token before `from`.
  QTextBlock b = document()->findBlock(from);
  if (b.previous().isValid()) b = b.previous();
  qlonglong last_token = 0;
  for (; b.isValid() && b.position() < to; b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      const QTextCharFormat f = frag.charFormat();
      const qlonglong token = f.property(kSuperscriptTokenProperty).toLongLong();
      const char32_t ch = frag.text().isEmpty() ? 0 : frag.text()[0].unicode();
      const int at = frag.position();
      if (at >= from && at < to) {
        const bool stress = f.boolProperty(kStressMarkProperty);
        const uint letter = f.hasProperty(kSuperscriptProperty) && token != last_token &&
                                    ch == f.property(kSuperscriptBaseProperty).toUInt()
                                ? f.property(kSuperscriptProperty).toUInt()
                                : 0;
        if (stress || letter != 0)
          carried += QByteArray::number(at - from) + ' ' + QByteArray::number(static_cast<uint>(ch)) + ' ' +
                     (stress ? '1' : '0') + ' ' + QByteArray::number(letter) + '\n';
      }
      last_token = token;
    }
  }
  if (!carried.isEmpty()) out->setData(QString::fromLatin1(kCarriedMime), carried);
  out->setText(characters_of(sel));
  return out;
}

void WorkingTextEdit::insertFromMimeData(const QMimeData* source) {
  const QString carried_mime = QString::fromLatin1(kCarriedMime);
  if (!source->hasFormat(carried_mime)) {
    QTextEdit::insertFromMimeData(source);
    return;
  }
  // One edit, one step of undo: the pasted text and what rides on it.
  QTextCursor edit(document());
  edit.beginEditBlock();
  const int at = textCursor().selectionStart();
  QTextEdit::insertFromMimeData(source);
  const int end = textCursor().position();
  for (const QByteArray& line : source->data(carried_mime).split('\n')) {
    const QList<QByteArray> field = line.split(' ');
    if (field.size() != 4) continue;
    const int pos = at + field[0].toInt();
    const auto ch = static_cast<char32_t>(field[1].toUInt());
    // Only onto the character it came with.
    if (pos < at || pos >= end || document()->characterAt(pos).unicode() != ch) continue;
    edit.setPosition(pos);
    edit.setPosition(pos + 1, QTextCursor::KeepAnchor);
    edit.setCharFormat(
        carried_format(edit.charFormat(), ch, field[2] == "1", static_cast<char32_t>(field[3].toUInt())));
  }
  edit.endEditBlock();
}

}  // namespace rubrikon::app
