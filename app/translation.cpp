#include "translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

namespace rubrikon::app {

QString chosen_language(const QLocale& system, const QString& setting) {
  if (setting == QLatin1String("ru") || setting == QLatin1String("en")) return setting;
  return system.language() == QLocale::Russian ? QStringLiteral("ru") : QStringLiteral("en");
}

QString language_setting() {
  return QSettings(QStringLiteral("rubrikon"), QStringLiteral("rubrikon"))
      .value(QLatin1String(kLanguageSetting))
      .toString();
}

bool install_translation(QCoreApplication& app, const QString& language) {
  if (language != QLatin1String("ru")) return true;
  // The program's own texts, compiled in at build time.
  auto* own = new QTranslator(&app);
  if (!own->load(QStringLiteral(":/i18n/rubrikon_ru.qm"))) {
    delete own;
    return false;
  }
  app.installTranslator(own);
  // Qt's own (the buttons of the file dialogs and message boxes), where the
  // system has them.
  auto* qt = new QTranslator(&app);
  if (qt->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(qt);
  else
    delete qt;
  return true;
}

}  // namespace rubrikon::app
