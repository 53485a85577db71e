#include "start_database.h"

#include <QDir>

#include "rubrikon/database_dir.h"

namespace rubrikon::app {

QString start_database_dir(const std::function<void(const std::exception&)>& report) {
  const QString current = QDir::currentPath();
  try {
    const DatabaseDir found = find_database_dir(QDir::current().filesystemAbsolutePath());
    if (found.source == DatabaseDir::Source::UserDir) return QString::fromStdString(found.path.string());
  } catch (const std::exception& e) {
    report(e);
  }
  return current;
}

}  // namespace rubrikon::app
