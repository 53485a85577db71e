#include "error_text.h"

#include "rubrikon/error.h"
#include "ui_text.h"

namespace rubrikon::app {

namespace {

// The system's messages (rubrikon/error.h): the fixed ones whole, the others
// by the words they start with.
const char* const kMessages[] = {
    QT_TRANSLATE_NOOP("rubrikon", "File not found"),
    QT_TRANSLATE_NOOP("rubrikon", "File access denied"),
    QT_TRANSLATE_NOOP("rubrikon", "Disk full"),
};
const char* const kMessageStarts[] = {
    QT_TRANSLATE_NOOP("rubrikon", "I/O error "),
    QT_TRANSLATE_NOOP("rubrikon", "Cannot open file "),
    QT_TRANSLATE_NOOP("rubrikon", "Cannot create file "),
};

QString message_text(const std::string& message) {
  const QString m = QString::fromUtf8(message);
  for (const char* fixed : kMessages)
    if (m == QLatin1String(fixed)) return Ui::tr(fixed);
  for (const char* start : kMessageStarts)
    if (m.startsWith(QLatin1String(start))) return Ui::tr(start) + m.mid(qsizetype(qstrlen(start)));
  return m;
}

}  // namespace

QString error_text(const std::exception& e) {
  const auto* err = dynamic_cast<const Error*>(&e);
  if (!err) return QString::fromUtf8(e.what());
  QString text = message_text(err->message());
  if (!err->path().empty()) {
    text += Ui::tr("\rFile: ") + QString::fromUtf8(err->path());
    if (err->line() > 0) text += Ui::tr(", line %1").arg(err->line());
  }
  if (!err->detail().empty()) text += QStringLiteral("\r") + QString::fromUtf8(err->detail());
  return text;
}

}  // namespace rubrikon::app
