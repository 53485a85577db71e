#include "base_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <string_view>

#include "rubrikon/bases/base_file.h"
#include "ui_text.h"

namespace rubrikon::app {

namespace {

// The bases each scope reads, in chain order.
constexpr std::string_view kAccentsAndIat[] = {bases::kAccentBase, bases::kIatBase};
constexpr std::string_view kWholeChain[] = {bases::kTitleBase, bases::kTitleBase2, bases::kIgicsaBase, bases::kFitaBase,
                                            bases::kOmegaBase, bases::kZeloBase,   bases::kAccentBase, bases::kIatBase};

QString shown_dir(const std::string& base_dir) {
  const QString dir = base_dir.empty() ? QDir::currentPath() : QFile::decodeName(base_dir.c_str());
  return QDir::toNativeSeparators(QDir::cleanPath(dir));
}

}  // namespace

std::optional<QString> missing_bases(const std::string& base_dir, RunScope scope) {
  const QString dir = shown_dir(base_dir);
  if (!QFileInfo(dir).isDir()) return Ui::tr("The database directory %1 does not exist.").arg(dir);
  QStringList missing;
  const auto check = [&](std::string_view name) {
    const QString file = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    const QFileInfo info(QDir(dir).filePath(file));
    if (!info.isFile() || !info.isReadable()) missing << file;
  };
  if (scope == RunScope::WholeChain)
    for (const auto name : kWholeChain) check(name);
  else
    for (const auto name : kAccentsAndIat) check(name);
  if (missing.isEmpty()) return std::nullopt;
  return Ui::tr("The database directory %1 lacks %2: %3.")
      .arg(dir, missing.size() == 1 ? Ui::tr("a base the conversion needs") : Ui::tr("bases the conversion needs"),
           missing.join(QStringLiteral(", ")));
}

}  // namespace rubrikon::app
