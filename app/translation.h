#pragma once
// The language of the program's texts. The English texts are the sources;
// under a Russian system locale, or when the setting asks for it, the Russian
// translation compiled into the program replaces them. Under any other locale
// every text stays exactly as written.

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace rubrikon::app {

// The setting: QSettings key "interface/language" of the organisation
// "rubrikon", application "rubrikon": "ru", "en", or unset / "system".
inline constexpr const char* kLanguageSetting = "interface/language";

// "ru" or "en": the setting when it names one of them, else the system
// locale's language.
QString chosen_language(const QLocale& system, const QString& setting);

// The setting as stored, "" when unset.
QString language_setting();

// Installs the translators for `language` into `app` ("en": none, so the
// texts are the sources); false when a translation could not be loaded.
bool install_translation(QCoreApplication& app, const QString& language);

}  // namespace rubrikon::app
