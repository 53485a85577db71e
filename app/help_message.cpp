#include "help_message.h"

#include <QStringList>

#include "rubrikon/version.h"
#include "ui_text.h"

namespace rubrikon::app {

QString help_message() {
  static const char* const features[] = {
      QT_TRANSLATE_NOOP("rubrikon", "Placing Breathings"),
      QT_TRANSLATE_NOOP("rubrikon", "Placing \u042A"),  // the hard sign 0xDA of the page
      QT_TRANSLATE_NOOP("rubrikon", "Parallel placing: FITA , IGICSA , OMEGA , ZELO , TITLA"),
      QT_TRANSLATE_NOOP("rubrikon", "N<-->I Replacing"),
      QT_TRANSLATE_NOOP("rubrikon", "Other special simbols writing"),
      QT_TRANSLATE_NOOP("rubrikon", "Placing accents auto"),
      QT_TRANSLATE_NOOP("rubrikon", "Placing iat auto"),
      QT_TRANSLATE_NOOP("rubrikon", "Placing accents manual"),
      QT_TRANSLATE_NOOP("rubrikon", "Placing iat manual"),
  };
  const QChar cr(u'\r');
  QString text = Ui::tr("CONVERTER FEATURES:") + cr + cr;
  for (const char* line : features) text += Ui::tr(line) + cr;
  text += cr;
  text += Ui::tr("NOTE: \u042A is not presented in bases") + cr;
  text += cr + Ui::tr("Version ") + QString::fromLatin1(version()) + cr;
  return text;
}

}  // namespace rubrikon::app
