#include "dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui_text.h"

namespace rubrikon::app {

namespace {

// QMessageBox breaks lines at LF only; the system's messages use CR alone.
QString display_lines(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

QString document_filters() {
  return QStringList{Ui::tr("Rich text (*.rtf)"), Ui::tr("Word and OpenDocument (*.docx *.odt)"),
                     Ui::tr("Text (*.txt)"), Ui::tr("Unicode Church Slavonic (*.txt *.utf8.txt)"),
                     Ui::tr("All files (*)")}
      .join(QLatin1String(";;"));
}

QString save_filters() {
  return QStringList{Ui::tr("Rich text (*.rtf)"), Ui::tr("Word document (*.docx)"),
                     Ui::tr("Unicode Church Slavonic: OpenDocument text (*.odt)"),
                     Ui::tr("Unicode Church Slavonic: XeLaTeX (*.tex)"),
                     Ui::tr("Unicode Church Slavonic: web page (*.html *.htm)")}
      .join(QLatin1String(";;"));
}

QString application_title() { return Ui::tr("TARVELN Rubrikon  V3.98prerelease"); }

std::optional<QString> QtDialogs::open_file(QWidget* parent, const QString& title) {
  const QString name = QFileDialog::getOpenFileName(parent, title);
  if (name.isEmpty()) return std::nullopt;
  return name;
}

std::optional<QString> QtDialogs::open_folder(QWidget* parent, const QString& title) {
  const QString name = QFileDialog::getExistingDirectory(parent, title);
  if (name.isEmpty()) return std::nullopt;
  return name;
}

std::optional<QString> QtDialogs::save_file(QWidget* parent) {
  // No filter and no default extension: the file is written under the name given.
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::open_document(QWidget* parent, const QString& title, const QString& folder) {
  const QString name = QFileDialog::getOpenFileName(parent, title, folder, document_filters());
  if (name.isEmpty()) return std::nullopt;
  return name;
}

std::optional<QString> QtDialogs::save_document(QWidget* parent, const QString& folder, const QString& name) {
  QFileDialog dialog(parent, QString(), folder, save_filters());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("rtf"));
  if (!name.isEmpty()) dialog.selectFile(name);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

Answer QtDialogs::confirm(QWidget* parent, const QString& text) {
  const auto b = QMessageBox::question(parent, application_title(), display_lines(text),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
  return b == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void QtDialogs::message(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, application_title(), display_lines(text));
}

void QtDialogs::error(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, application_title(), display_lines(text));
}

}  // namespace rubrikon::app

namespace rubrikon::app {

void Dialogs::table(QWidget* parent, const ReportTable& table) {
  QStringList lines{table.headers.join(QLatin1String(" | "))};
  for (const QStringList& row : table.rows) lines << row.join(QLatin1String(" | "));
  message(parent, lines.join(QLatin1Char('\r')));
}

std::unique_ptr<QDialog> table_window(QWidget* parent, const ReportTable& table) {
  auto dialog = std::make_unique<QDialog>(parent);
  dialog->setObjectName(QStringLiteral("report_table_window"));
  dialog->setWindowTitle(table.title);
  auto* count = new QLabel(Ui::count(QT_TRANSLATE_N_NOOP("rubrikon", "%n row(s)"), table.rows.size()), dialog.get());
  count->setObjectName(QStringLiteral("report_table_count"));
  auto* view =
      new QTableWidget(static_cast<int>(table.rows.size()), static_cast<int>(table.headers.size()), dialog.get());
  view->setObjectName(QStringLiteral("report_table"));
  view->setHorizontalHeaderLabels(table.headers);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
  for (int r = 0; r < view->rowCount(); ++r)
    for (int c = 0; c < view->columnCount() && c < table.rows[r].size(); ++c)
      view->setItem(r, c, new QTableWidgetItem(table.rows[r][c]));
  view->resizeColumnsToContents();
  view->horizontalHeader()->setStretchLastSection(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog.get());
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
  auto* layout = new QVBoxLayout(dialog.get());
  layout->addWidget(count);
  layout->addWidget(view, 1);
  layout->addWidget(buttons);
  // As large as the table needs, within the screen's free area less the
  // window frame's share.
  const QMargins m = layout->contentsMargins();
  QSize wanted(view->verticalHeader()->width() + view->horizontalHeader()->length() +
                   view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth() + m.left() + m.right(),
               view->horizontalHeader()->height() + view->verticalHeader()->length() + 2 * view->frameWidth() +
                   count->sizeHint().height() + buttons->sizeHint().height() + 2 * layout->spacing() + m.top() +
                   m.bottom());
  wanted = wanted.expandedTo(QSize(360, 240));
  const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  if (screen) wanted = wanted.boundedTo(screen->availableGeometry().size() - QSize(48, 96));
  dialog->resize(wanted);
  return dialog;
}

void QtDialogs::table(QWidget* parent, const ReportTable& table) { table_window(parent, table)->exec(); }

}  // namespace rubrikon::app
