#include "error_text.h"

#include "rubrikon/error.h"

namespace rubrikon::app {

QString error_text(const std::exception& e) {
  const auto* err = dynamic_cast<const Error*>(&e);
  if (!err) return QString::fromUtf8(e.what());
  QString text = QString::fromUtf8(err->message());
  if (!err->path().empty()) {
    text += QStringLiteral("\rFile: ") + QString::fromUtf8(err->path());
    if (err->line() > 0) text += QStringLiteral(", line %1").arg(err->line());
  }
  if (!err->detail().empty()) text += QStringLiteral("\r") + QString::fromUtf8(err->detail());
  return text;
}

}  // namespace rubrikon::app
