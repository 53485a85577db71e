#pragma once
// The program's texts pass through Qt's translation: Ui::tr("Start") is the
// text in the language installed at start (translation.h), the English source
// as written when none is. One context, "rubrikon", holds every text; texts
// kept in tables are marked QT_TRANSLATE_NOOP("rubrikon", ...) where they are
// written and translated with Ui::tr where they are shown. lupdate collects
// both into app/translations/rubrikon_ru.ts.

#include <QCoreApplication>
#include <QString>
#include <string>
#include <string_view>

namespace rubrikon::app {

class Ui {
  Q_DECLARE_TR_FUNCTIONS(rubrikon)

 public:
  // A text of the core (UTF-8, not necessarily NUL-terminated).
  static QString core(std::string_view text) { return tr(std::string(text).c_str()); }
  // A text with a count, "%n answer(s) added": a translation gives each
  // plural form its own words; untranslated, the English reads "1 answer
  // added", "2 answers added" (the "(s)" goes or becomes "s").
  static QString count(const char* text, qsizetype n) {
    const QString source = QString::fromUtf8(text);
    QString t = tr(text, nullptr, static_cast<int>(n));
    if (t != QString(source).replace(QLatin1String("%n"), QString::number(n))) return t;
    return t.replace(QLatin1String("(s)"), n == 1 ? QString() : QStringLiteral("s"));
  }
};

}  // namespace rubrikon::app
