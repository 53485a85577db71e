#include "church_slavonic_view.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include "main_window.h"
#include "rubrikon/typed_text.h"
#include "unicode_preview.h"

namespace rubrikon::app {

namespace {
// Changes are taken in once they pause for this long, as in the preview.
constexpr int kDebounceMs = 250;
}  // namespace

bool ChurchSlavonicView::irmologion_fonts_installed() { return QFontDatabase::hasFamily(QStringLiteral("Irmologion")); }

ChurchSlavonicView::ChurchSlavonicView(MainWindow& form, QTextEdit& editor, QPushButton& toggle, bool fonts_missing)
    : QObject(&form),
      form_(form),
      editor_(editor),
      toggle_(toggle),
      page_(new UnicodeTextView(editor.parentWidget())),
      debounce_(new QTimer(this)),
      drawn_(UnicodePreview::char_format) {
  page_->setObjectName(QStringLiteral("ChurchSlavonicView"));
  page_->setReadOnly(true);
  // The keys move a cursor on the page, so that a letter typed goes where it shows.
  page_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  page_->setFont(UnicodePreview::page_font());
  page_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  page_->document()->setUndoRedoEnabled(false);
  page_->hide();
  page_->viewport()->installEventFilter(this);
  page_->installEventFilter(this);
  editor_.installEventFilter(this);

  toggle_.setCheckable(true);
  toggle_.setChecked(fonts_missing);
  connect(&toggle_, &QPushButton::toggled, this, [this](bool) {
    editing_ = false;
    update_shown();
  });

  debounce_->setSingleShot(true);
  debounce_->setInterval(kDebounceMs);
  connect(debounce_, &QTimer::timeout, this, &ChurchSlavonicView::update_shown);
  connect(&editor_, &QTextEdit::textChanged, this, &ChurchSlavonicView::schedule);
  connect(&form_.chain(), &StageChain::runningChanged, this, [this](bool running) {
    // A run ends: what it wrote is shown; the stages' marks were in the editor.
    if (!running) editing_ = false;
    update_shown();
  });
  QTimer::singleShot(0, this, &ChurchSlavonicView::update_shown);
}

bool ChurchSlavonicView::on() const { return toggle_.isChecked(); }
void ChurchSlavonicView::set_on(bool on) { toggle_.setChecked(on); }
bool ChurchSlavonicView::shown() const { return page_->isVisible(); }
QString ChurchSlavonicView::shown_text() const { return page_->document()->toPlainText(); }

void ChurchSlavonicView::document_replaced() {
  editing_ = false;
  update_shown();
}

void ChurchSlavonicView::schedule() {
  if (on() && !editing_) debounce_->start();
}

bool ChurchSlavonicView::has_irmologion_text() {
  const WorkingText& text = form_.working_text();
  for (int pos = 1; pos <= text.length(); ++pos)
    if (is_irmologion(text.face_at(pos))) return true;
  return false;
}

void ChurchSlavonicView::update_shown() {
  debounce_->stop();
  const bool show = on() && !editing_ && !form_.chain().running() && has_irmologion_text();
  if (!show) {
    page_->hide();
    return;
  }
  drawn_.update(*page_->document(), form_.working_text());
  // The page's own cursor was carried along by the insertions; it is put at
  // the start of the paragraph the editor's cursor is in, so the page shows
  // the place the user was at (after a load, the top).
  const QTextBlock block = page_->document()->findBlockByNumber(editor_.textCursor().blockNumber());
  page_->setTextCursor(QTextCursor(block.isValid() ? block : page_->document()->firstBlock()));
  page_->ensureCursorVisible();
  page_->setGeometry(editor_.geometry());
  page_->raise();
  const bool had_focus = editor_.hasFocus();
  page_->show();
  // Keys must not go to an editor the user cannot see.
  if (had_focus) page_->setFocus();
  Q_EMIT pageDrawn();
}

QTextCursor ChurchSlavonicView::page_range(int from, int to) const {
  // Block for block as start_editing maps the other way: the editor's block
  // holds one character per working-text character, the page's the Unicode
  // form of each, beginning where utf16_starts says.
  const QTextBlock block = editor_.document()->findBlock(from);
  if (!block.isValid() || !drawn_.has_text() || to < from || to > block.position() + block.length()) return {};
  const QTextBlock shown = page_->document()->findBlockByNumber(block.blockNumber());
  if (!shown.isValid()) return {};
  const std::vector<int> starts = drawn_.utf16_starts(block.blockNumber());
  auto page_offset = [&](int k) {
    if (k < static_cast<int>(starts.size())) return starts[static_cast<std::size_t>(k)];
    return shown.length() - 1;
  };
  QTextCursor c(page_->document());
  c.setPosition(shown.position() + std::clamp(page_offset(from - block.position()), 0, shown.length() - 1));
  c.setPosition(shown.position() + std::clamp(page_offset(to - block.position()), 0, shown.length() - 1),
                QTextCursor::KeepAnchor);
  return c;
}

void ChurchSlavonicView::start_editing(const QTextCursor& at) {
  editing_ = true;
  page_->hide();
  if (!at.isNull()) {
    // The page's paragraphs are the text's paragraphs, one block each, and
    // the editor's block holds one character per working-text character; the
    // page's offset in its block is found among where each character's
    // Unicode form begins.
    const QTextBlock block = editor_.document()->findBlockByNumber(at.blockNumber());
    if (block.isValid()) {
      QTextCursor c(block);
      const std::vector<int> starts = drawn_.utf16_starts(at.blockNumber());
      const int offset = at.positionInBlock();
      const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
      const int chars = static_cast<int>(after - starts.begin()) - 1;
      c.setPosition(block.position() + std::clamp(chars, 0, block.length() - 1));
      editor_.setTextCursor(c);
    }
  }
  editor_.setFocus();
}

bool ChurchSlavonicView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == page_->viewport() && page_->isVisible() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
    // The page selects as any read-only text does, so that a drag can take
    // Church Slavonic text to the clipboard; a click (pressed and released
    // in one place) starts editing at its letter.
    const auto* e = static_cast<QMouseEvent*>(event);
    const QPoint at = e->position().toPoint();
    if (e->button() != Qt::LeftButton) return false;
    if (event->type() == QEvent::MouseButtonPress) {
      pressed_at_ = at;
      return false;
    }
    if ((at - pressed_at_).manhattanLength() < QApplication::startDragDistance())
      start_editing(page_->cursorForPosition(at));
    return false;
  }
  if (watched == page_ && event->type() == QEvent::KeyPress && page_->isVisible()) {
    // Typing on the page edits: the editor takes the key at the start of the
    // paragraph the page's cursor is in. Keys that only move or copy stay.
    auto* e = static_cast<QKeyEvent*>(event);
    if (!e->text().isEmpty() && e->text().at(0).isPrint() &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
      start_editing(page_->textCursor());
      QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), e->count());
      QCoreApplication::sendEvent(&editor_, &copy);
      return true;
    }
  }
  if (watched == &editor_ && event->type() == QEvent::FocusIn && page_->isVisible()) start_editing(QTextCursor());
  if (watched == &editor_ && event->type() == QEvent::Resize && page_->isVisible())
    page_->setGeometry(editor_.geometry());
  return QObject::eventFilter(watched, event);
}

}  // namespace rubrikon::app
