#include "help_message.h"

#include <QStringList>

#include "rubrikon/version.h"

namespace rubrikon::app {

QString help_message() {
  static const char* const features[] = {
      "Placing Breathings",
      "Placing \u042A",  // the hard sign 0xDA of the page
      "Parallel placing: FITA , IGICSA , OMEGA , ZELO , TITLA",
      "N<-->I Replacing",
      "Other special simbols writing",
      "Placing accents auto",
      "Placing iat auto",
      "Placing accents manual",
      "Placing iat manual",
  };
  const QChar cr(u'\r');
  QString text = QStringLiteral("CONVERTER FEATURES:") + cr + cr;
  for (const char* line : features) text += QString::fromUtf8(line) + cr;
  text += cr;
  text += QString::fromUtf8("NOTE: \u042A is not presented in bases") + cr;
  text += cr + QStringLiteral("Version ") + QString::fromLatin1(version()) + cr;
  return text;
}

}  // namespace rubrikon::app
