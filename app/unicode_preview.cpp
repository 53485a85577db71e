#include "unicode_preview.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "dialogs.h"
#include "error_text.h"
#include "main_window.h"
#include "preview_document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/unicode/church_slavonic.h"
#include "rubrikon/unicode/html_export.h"
#include "rubrikon/unicode/page_export.h"
#include "ui_text.h"
#include "window_font.h"

namespace rubrikon::app {

namespace {

const char* const kTitle = QT_TRANSLATE_NOOP("rubrikon", "Unicode preview");
const char* const kExportCaption = QT_TRANSLATE_NOOP("rubrikon", "Export Unicode\u2026");
const char* const kDropCapCaption = QT_TRANSLATE_NOOP("rubrikon", "Drop cap on paragraph");
const char* const kNoDropCap = QT_TRANSLATE_NOOP("rubrikon", "none");
const char* const kBadExtension =
    QT_TRANSLATE_NOOP("rubrikon", "Export Unicode: the file name must end in .txt, .html, .odt or .tex");

// The page's own size: the web page of the export sets its text at 20 px.
constexpr int kPointSize = 15;
// Typing is taken in once it pauses for this long.
constexpr int kDebounceMs = 250;

}  // namespace

QFont UnicodePreview::page_font() {
  QFont f;
  f.setFamilies(font_families());
  f.setPointSize(kPointSize);
  return f;
}

QTextCharFormat UnicodePreview::char_format(const CharFormat& f) {
  QTextCharFormat q;
  q.setFontFamilies(font_families());
  q.setFontPointSize(kPointSize);
  q.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
  q.setFontItalic(f.italic);
  q.setFontUnderline(f.underline);
  if (f.color) q.setForeground(QColor(f.color->r, f.color->g, f.color->b));
  return q;
}

QStringList UnicodePreview::font_families() {
  // Ponomar, which the program ships, sets Church Slavonic as the books do;
  // Noto Serif draws every letter and mark the export writes, the narrow o of
  // the digraph uk included, where Ponomar is missing; Old Standard TT lacks
  // that one letter. The rest are the serif faces a Debian desktop has when
  // none is installed.
  return {QString::fromLatin1(unicode::kDefaultPageFont.data(), static_cast<int>(unicode::kDefaultPageFont.size())),
          QStringLiteral("Noto Serif"),
          QStringLiteral("Old Standard TT"),
          QStringLiteral("DejaVu Serif"),
          QStringLiteral("FreeSerif"),
          QStringLiteral("serif")};
}

UnicodePreview::UnicodePreview(MainWindow& form, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window),
      form_(form),
      dialogs_(dialogs),
      view_(new UnicodeTextView(this)),
      drop_cap_(new QSpinBox(this)),
      debounce_(new QTimer(this)),
      shown_(char_format) {
  setObjectName(QStringLiteral("UnicodePreview"));
  setWindowTitle(Ui::tr(kTitle));
  setFont(window_font());
  resize(640, 480);

  auto* export_button = new QPushButton(Ui::tr(kExportCaption), this);
  export_button->setObjectName(QStringLiteral("ExportUnicode"));
  connect(export_button, &QPushButton::clicked, this, &UnicodePreview::export_unicode);

  // 0 shows as "none"; a paragraph the text does not have gets none, as on
  // the command line.
  drop_cap_->setObjectName(QStringLiteral("DropCap"));
  drop_cap_->setRange(0, 999999);
  drop_cap_->setSpecialValueText(Ui::tr(kNoDropCap));
  drop_cap_->setValue(0);
  auto* drop_cap_label = new QLabel(Ui::tr(kDropCapCaption), this);
  drop_cap_label->setObjectName(QStringLiteral("DropCapLabel"));
  drop_cap_label->setBuddy(drop_cap_);

  view_->setObjectName(QStringLiteral("UnicodeView"));
  view_->setReadOnly(true);
  view_->setFont(page_font());

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(export_button);
  buttons->addSpacing(12);
  buttons->addWidget(drop_cap_label);
  buttons->addWidget(drop_cap_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(buttons);
  layout->addWidget(view_, 1);

  debounce_->setSingleShot(true);
  debounce_->setInterval(kDebounceMs);
  connect(debounce_, &QTimer::timeout, this, &UnicodePreview::refresh);

  connect(&form_.editor(), &QTextEdit::textChanged, this, &UnicodePreview::schedule);
  // Connected after the main window's own handler, which has filled the
  // editor by the time this runs; no worker is at work on the text then.
  connect(&form_.chain(), &StageChain::textChanged, this, &UnicodePreview::refresh);
  connect(&form_.chain(), &StageChain::runningChanged, this, &UnicodePreview::schedule);
}

void UnicodePreview::install_editor_menu(QTextEdit& editor) {
  editor.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&editor, &QWidget::customContextMenuRequested, this, [this, &editor](const QPoint& at) {
    QMenu* menu = editor.createStandardContextMenu(at);
    menu->setObjectName(QStringLiteral("EditorMenu"));
    add_actions(*menu);
    // The editor's own commands (Rubric) after the preview's.
    menu->addActions(editor.actions());
    menu->exec(editor.viewport()->mapToGlobal(at));
    delete menu;
  });
}

void UnicodePreview::add_actions(QMenu& menu) {
  menu.addSeparator();
  connect(menu.addAction(Ui::tr(kTitle)), &QAction::triggered, this, &UnicodePreview::open);
  connect(menu.addAction(Ui::tr(kExportCaption)), &QAction::triggered, this, &UnicodePreview::export_unicode);
}

void UnicodePreview::open() {
  if (!placed_) {
    // The first opening puts the window inside the screen the main window
    // is on, a little below and right of it, and no larger than that screen
    // leaves room for (the window frame included, as a margin).
    placed_ = true;
    if (const QScreen* screen = form_.screen()) {
      const QRect room = screen->availableGeometry();
      const QSize margin(48, 96);
      resize(size().boundedTo(room.size() - margin));
      const QPoint wanted = form_.frameGeometry().topLeft() + QPoint(40, 40);
      const int x = std::clamp(wanted.x(), room.left(), room.right() - width() - margin.width() / 2);
      const int y = std::clamp(wanted.y(), room.top(), room.bottom() - height() - margin.height() / 2);
      move(x, y);
    }
  }
  show();
  raise();
  activateWindow();
}

void UnicodePreview::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (stale_) refresh();
}

void UnicodePreview::schedule() {
  stale_ = true;
  if (isVisible()) debounce_->start();
}

WorkingText UnicodePreview::current_text() const {
  if (form_.chain().running()) return form_.bridge().snapshot();
  return form_.working_text();
}

void UnicodePreview::refresh() {
  debounce_->stop();
  if (!isVisible()) {
    stale_ = true;
    return;
  }
  stale_ = false;
  WorkingText text = current_text();
  if (shown_.has_text()) {
    // Only the paragraphs that changed are drawn again.
    shown_.update(*view_->document(), std::move(text));
    return;
  }

  // The first time, built apart and handed over, as the editor is filled:
  // laying out every insertion into a shown document would be many times
  // slower.
  auto* doc = new QTextDocument(view_);
  doc->setDefaultFont(page_font());
  doc->setUndoRedoEnabled(false);
  shown_.draw_all(*doc, std::move(text));

  // The view's first document is its own, and setDocument() deletes it.
  view_->setDocument(doc);
}

QString UnicodePreview::shown_text() const { return view_->document()->toPlainText(); }

int UnicodePreview::drop_cap_paragraph() const { return drop_cap_->value(); }

void UnicodePreview::set_drop_cap_paragraph(int paragraph) { drop_cap_->setValue(paragraph); }

void UnicodePreview::export_unicode() {
  const auto name = dialogs_.save_file(this);
  if (!name || name->isEmpty()) return;
  // The formats and extensions of the command line's export.
  const auto format = unicode::page_format_of(QFile::encodeName(*name).toStdString());
  if (!format) {
    dialogs_.error(this, Ui::tr(kBadExtension));
    return;
  }
  try {
    write_page(*name, *format, current_text());
  } catch (const std::exception& e) {
    dialogs_.error(this, error_text(e));
  }
}

void UnicodePreview::write_page(const QString& path, unicode::PageFormat format, const WorkingText& text) const {
  // The command line titles the page with the document's file name.
  QString title = form_.document_name();
  if (title.isEmpty()) title = QFileInfo(path).completeBaseName();
  unicode::PageOptions options;
  options.drop_cap_paragraph = drop_cap_paragraph();
  write_file_atomically(QFile::encodeName(path).toStdString(),
                        unicode::page_bytes(text, format, options, title.toStdString()));
}

}  // namespace rubrikon::app
