#pragma once
// A small database directory for the targets that run passes: every base,
// with lines that cover the corners (exception lines, positions outside
// their fragment or word, replacements longer and shorter than their word,
// iat chains, "none", a malformed number, and the lines the look-ups and the
// title list pass over: an empty replacement, a face position outside its
// replacement, an unknown accent type, an iat position on a consonant),
// written once per process.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/cp1251.h"

namespace rubrikon::fuzz {

// UTF-8 lines as a page-1251 base file.
inline std::string base_data(const std::vector<std::string>& lines) {
  std::string data;
  for (const auto& l : lines) data += cp1251::from_utf8(l) + "\r\n";
  return data;
}

// The word whose accent-base line has a malformed position: a look-up of it
// fails with the conversion error.
inline const char* const kMalformedWord = "плохо";

inline const bases::TitleList& fixed_bases() {
  static const bases::TitleList list = [] {
    const auto& dir = ScratchDir::get();
    dir.write(bases::kFitaBase, base_data({"фи 0", "фео 1", "ф 1"}));
    dir.write(bases::kIgicsaBase, base_data({"мир 2", "ев 2", "в 1", "и 9"}));
    dir.write(bases::kOmegaBase, base_data({"оо 2", "он -1", "ом 0", "о 1"}));
    dir.write(bases::kZeloBase, base_data({"зе 0", "з 1"}));
    dir.write(bases::kTitleBase,
              base_data({"бог бг 2 Irmologion SimplexTitled", "господ гсд 2 Irmologion SimplexTitled",
                         "ан  1 Irmologion", "ст стаа 9 Irmologion Titled", "а ао 1 Irmologion Breathing",
                         " ничто 1 Irmologion", "1 один 1 Irmologion"}));
    dir.write(bases::kTitleBase2,
              base_data({"от t 1 Irmologion", "бгъ бжъ 2 Irmologion SimplexTitled", "и иi 3 Irmologion"}));
    dir.write(bases::kAccentBase,
              base_data({"блажен 5 Acute", "муж 2 Grave", "иже 1 Circumflex", "не 2 none", "на 2 Acute",
                         "совет 99 Acute", "мир 0 Acute", "вера 2 acute", "вэра 2 Acute", "ан 1 GraveAndMore",
                         std::string(kMalformedWord) + " x Acute", "и 1 none"}));
    dir.write(bases::kIatBase, base_data({"блажен 5", "блажэн 0", "вера 2", "вэра 0", "совет 4", "совэт 0", "хлеб 4",
                                          "хлэб 4", "нее 2", "нэе 3", "нээ 0", "ее 9"}));
    bases::TitleList l;
    bases::slova_init(*dir.database(), l);
    // The lines with an empty replacement or a face position outside it are
    // passed over.
    if (l.entries.size() != 7 || l.main_count != 5) fail("the fixed title bases did not load");
    return l;
  }();
  return list;
}

}  // namespace rubrikon::fuzz
