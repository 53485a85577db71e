#include "dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStringList>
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

void QtDialogs::report(QWidget* parent, const QString& title, const QString& text) {
  QDialog dialog(parent);
  dialog.setWindowTitle(title);
  auto* view = new QPlainTextEdit(display_lines(text), &dialog);
  view->setReadOnly(true);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(view);
  layout->addWidget(buttons);
  QSize size(520, 600);
  if (const QScreen* screen = parent ? parent->screen() : nullptr)
    size = size.boundedTo(screen->availableGeometry().size() - QSize(48, 96));
  dialog.resize(size);
  dialog.exec();
}

}  // namespace rubrikon::app
