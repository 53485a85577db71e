#include "core_texts.h"

#include "ui_text.h"

namespace rubrikon::app {

const std::vector<const char*>& core_texts() {
  static const std::vector<const char*> texts = {
      QT_TRANSLATE_NOOP("rubrikon", "breathing"),
      QT_TRANSLATE_NOOP("rubrikon", "Placing Breathings"),
      QT_TRANSLATE_NOOP("rubrikon", "Ъ"),
      QT_TRANSLATE_NOOP("rubrikon", "Placing Ъ at the end of words"),
      QT_TRANSLATE_NOOP("rubrikon", "Titles"),
      QT_TRANSLATE_NOOP("rubrikon", "Processing Titles..."),
      QT_TRANSLATE_NOOP("rubrikon", "C--->S"),
      QT_TRANSLATE_NOOP("rubrikon", "N--->i"),
      QT_TRANSLATE_NOOP("rubrikon", "Replacing i-symbol"),
      QT_TRANSLATE_NOOP("rubrikon", "Special symbols"),
      QT_TRANSLATE_NOOP("rubrikon", "Processing special symbols"),
      QT_TRANSLATE_NOOP("rubrikon", "Accents"),
      QT_TRANSLATE_NOOP("rubrikon", "Placing accents automatic"),
      QT_TRANSLATE_NOOP("rubrikon", "iat"),
      QT_TRANSLATE_NOOP("rubrikon", "Placing iat automatic"),
      QT_TRANSLATE_NOOP("rubrikon", "Context"),
      QT_TRANSLATE_NOOP("rubrikon", "Choosing forms by context"),
      QT_TRANSLATE_NOOP("rubrikon", "Accents2"),
      QT_TRANSLATE_NOOP("rubrikon", "Placing accents manual"),
      QT_TRANSLATE_NOOP("rubrikon", "iat2"),
      QT_TRANSLATE_NOOP("rubrikon", "Placing iat manual"),
      QT_TRANSLATE_NOOP("rubrikon", "working"),
      QT_TRANSLATE_NOOP("rubrikon", "sorting bases"),
      QT_TRANSLATE_NOOP("rubrikon", "Linking bases"),
      QT_TRANSLATE_NOOP("rubrikon", "ready"),
      QT_TRANSLATE_NOOP("rubrikon", "Waiting Instruction"),
      QT_TRANSLATE_NOOP("rubrikon", "Select location of bases to link"),
  };
  return texts;
}

}  // namespace rubrikon::app
