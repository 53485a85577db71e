#include "rubrikon/unicode/church_slavonic_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/support/fixtures.h"
#include "core/unicode/nfc.h"
#include "rubrikon/unicode/church_slavonic.h"
#include "rubrikon/utf8.h"

using namespace rubrikon;

namespace {

// The characters of the working text as UTF-8: page letters as their page
// character (the codes as Latin letters, э for the iat), others as themselves.
std::string chars_of(const WorkingText& t) {
  std::string s;
  for (char32_t c : t.unicode_text()) utf8::append(s, c);
  return s;
}

struct Drops {
  int superscript_letters = 0, second_marks = 0, faceless_marks = 0, uncoded = 0;
};

struct Case {
  const char* label;
  std::string_view input;  // UTF-8, NFC
  std::string_view chars;  // the working text
  std::string_view faces;  // one face letter per character (fixtures.h); '?' the caller's format
  Drops drops = {};
};

void check(const Case& c, std::string_view input, const char* form) {
  const auto read = unicode::read_church_slavonic(input);
  EXPECT_EQ(chars_of(read.text), c.chars) << c.label << " (" << form << ")";
  EXPECT_EQ(test::face_map(read.text), c.faces) << c.label << " (" << form << ")";
  const unicode::ReadCounts want{c.drops.superscript_letters, c.drops.second_marks, c.drops.faceless_marks,
                                 c.drops.uncoded};
  EXPECT_EQ(read.counts, want) << c.label << " (" << form << "): " << unicode::describe(read.counts);
}

// Every row is read as written (NFC) and decomposed (NFD): both must give the
// same working text.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    check(c, c.input, "NFC");
#ifdef RUBRIKON_HAVE_ICU
    check(c, test::nfd(c.input), "NFD");
#endif
  }
}

}  // namespace

TEST(UnicodeReader, LettersBecomeTheirBytes) {
  check({
      {"the codes", "ѳѲѵѴѡѠѕЅѻѺѯѮѱѰѿѾєЄꙗꙖ҂", "fFvVwWsSoOxXpPtTeEzZ#", "....................."},
      {"decimal i, with and without its dots", "і ї І Ї", "i i I I", "......."},
      {"iat, monograph uk and little yus take э, у and я", "ѣѢꙋꙊѧѦ", "эЭуУяЯ", "......"},
      {"digraph uk: narrow o and u, a capital O and u, the one-character uk", "ᲂу Оу ѹ Ѹ", "u U u U", "......."},
      {"Cyrillic letters, ъ, digits, blanks and punctuation stay in the plain face", "Бг, ъ 12.;", "Бг, ъ 12.;",
       ".........."},
      {"й and ё stay page letters", "й Й ё", "й Й ё", "....."},
  });
}

TEST(UnicodeReader, MarksBecomeTheFaceOfTheirLetter) {
  check({
      {"accents", "а́ а̀ а̑", "а а а", "A.G.C"},
      {"breathing alone and with each accent", "а҆ а҆́ а҆̀ а҆̑", "а а а а", "B.a.g.c"},
      {"composed graves", "ѐ ѝ Ѐ", "е и Е", "G.G.G"},
      {"digraph uk with its breathing", "ᲂу҆тро Оу҆́мъ", "uтро Uмъ", "B....a.."},
      {"erok on a consonant", "пред̾", "пред", "...E"},
      {"titla on its letter", "бг҃ъ", "бгъ", ".T."},
      {"pokrytie is a titla", "а҇ѵ", "аv", "T."},
      {"an accent inside a titled word", "бг҃оро́диченъ", "бгородиченъ", ".T..A......"},
      {"accented i with its dots is i", "ї́", "i", "A"},
  });
}

TEST(UnicodeReader, WhatTheEncodingCannotSayIsDroppedAndCounted) {
  check({
      {"a second superscript letter on one letter", "гдⷭⷪ҇ь", "гдь", ".T.", {1, 1, 0, 0}},
      {"a second accent", "а́̀", "а", "A", {0, 1, 0, 0}},
      {"an accent on a titled letter", "г҃́", "г", "T", {0, 1, 0, 0}},
      {"a breathing on an erok letter", "д̾҆", "д", "E", {0, 1, 0, 0}},
      {"the double grave of izhitsa", "мѷро", "мvро", "....", {0, 0, 1, 0}},
      {"omega with titlo is omega with a breathing", "ѽ", "w", "B", {0, 0, 1, 0}},
      {"the dasia", "а҅", "а", ".", {0, 0, 1, 0}},
      {"a mark with no letter under it", "҃а", "а", ".", {0, 0, 1, 0}},
      {"a breathing after a space sits on no letter", "а ҆бо", "а бо", "....", {0, 0, 1, 0}},
      {"an accent and a titla after a space", "а ́҃б", "а б", "...", {0, 0, 2, 0}},
      {"a mark after a no-break space", "а\u00A0́б", "а\u00A0б", "...", {0, 0, 1, 0}},
      {"a letter without a code keeps its own letter and its face", "ѫ́", "ѫ", "A", {0, 0, 0, 1}},
  });
}

TEST(UnicodeReader, LettersOfOtherScriptsKeepTheCallersFormat) {
  check({
      {"Latin letters are not codes", "Ps 1 e", "Ps 1 e", "??...?"},
      {"a Latin letter with its accent, composed", "é", "é", "?"},
      {"Greek", "λόγος", "λόγος", "?????"},
  });
}

TEST(UnicodeReader, LineEndsBecomeCrLf) {
  check({
      {"LF, CR and CR LF", "а\nб\rв\r\nг", "а\r\nб\r\nв\r\nг", ".........."},
      {"a BOM is not text", "\xEF\xBB\xBFа", "а", "."},
  });
}

TEST(UnicodeReader, ExportGivesTheTextBack) {
  for (std::string_view text : {"Бл҃гослове́нъ бг҃ъ на́шъ, всегда̀, ны́нѣ и҆ при́снѡ",
                                "ᲂу҆миле́ннѡ Оу҆́бо ѿ ѻ҆тє́цъ, ѱалти́рь ꙗ҆́кѡ",
                                "пред̾ і҆и҃се Ѳеофѵла́кта ѯ҃ ҂а"}) {
    EXPECT_EQ(unicode::to_utf8(unicode::read_church_slavonic(text).text), text);
  }
}

TEST(UnicodeReader, ReadsIntoTheCallersFormat) {
  WorkingText t;
  CharFormat format;
  format.face = "Times";
  format.half_points = 40;
  format.bold = true;
  const FormatId big = t.formats().intern(format);
  const auto counts = unicode::append_church_slavonic(t, U"а\u0301 x", big);
  EXPECT_EQ(counts, unicode::ReadCounts{});
  ASSERT_EQ(t.length(), 3);
  EXPECT_EQ(t.face_at(1), "Irmologion Acute");
  EXPECT_EQ(t.format_at(1).half_points, 40);
  EXPECT_TRUE(t.format_at(1).bold);
  EXPECT_EQ(t.format_id_at(3), big);
}

// Each superscript letter stays over its letter, which takes the titla face;
// the export writes it back with the pokrytie where the books do.
TEST(UnicodeReader, SuperscriptLettersAreKeptAndWrittenBack) {
  struct Row {
    const char* label;
    std::string_view input;
    std::string_view chars, faces;
    int at;                 // the position holding the superscript letter
    char32_t superscript;   // 0: none anywhere
    std::string_view back;  // the export, NFC
  };
  const Row rows[] = {
      {"with its pokrytie", "гдⷭ҇ь", "гдь", ".T.", 2, U'\u2DED', "гдⷭ҇ь"},
      {"de, which the books write without it", "бцⷣа", "бца", ".T.", 2, U'\u2DE3', "бцⷣа"},
      {"pokrytie added where the books write it", "хрⷭто́съ", "хртосъ", ".T.A..", 2, U'\u2DED', "хрⷭ҇то́съ"},
      {"o over a capital", "Бг҃ъ Тр\u2DEA\u0487ца", "Бгъ Трца", ".T...T..", 6, U'\u2DEA', "Бг҃ъ Трⷪ҇ца"},
      {"a plain titla holds none", "г҃и", "ги", "T.", 1, 0, "г҃и"},
  };
  for (const Row& r : rows) {
    for (const bool decomposed : {false, true}) {
#ifdef RUBRIKON_HAVE_ICU
      const std::string input = decomposed ? test::nfd(r.input) : std::string(r.input);
#else
      if (decomposed) continue;
      const std::string input(r.input);
#endif
      const auto read = unicode::read_church_slavonic(input);
      EXPECT_EQ(chars_of(read.text), r.chars) << r.label;
      EXPECT_EQ(test::face_map(read.text), r.faces) << r.label;
      for (int p = 1; p <= read.text.length(); ++p)
        EXPECT_EQ(read.text.superscript_at(p), p == r.at ? r.superscript : 0) << r.label << " at " << p;
      EXPECT_EQ(read.counts.dropped(), 0) << r.label;
      EXPECT_EQ(unicode::to_utf8(read.text), r.back) << r.label;
    }
  }
}

TEST(UnicodeReader, DescribesItsCounts) {
  EXPECT_EQ(unicode::describe({}), "nothing dropped");
  EXPECT_EQ(unicode::describe({88, 1, 2, 0}),
            "dropped 1 second mark on a letter, 2 marks no face carries; 88 superscript letters kept over "
            "their titla");
  EXPECT_EQ(unicode::describe({1, 0, 0, 2}),
            "nothing dropped; 1 superscript letter kept over its titla; 2 characters without a code kept as they are");
  EXPECT_EQ(unicode::describe({0, 0, 0, 1}), "nothing dropped; 1 character without a code kept as it is");
}

TEST(UnicodeReader, RecognisesChurchSlavonicAndNeverRussian) {
  struct Row {
    const char* label;
    std::u32string_view text;
    bool church_slavonic;
  };
  const Row rows[] = {
      {"breathing and accent", U"ѻ҆те́цъ на́шъ", true},
      {"a titla", U"бг҃ъ", true},
      {"old letters only", U"ѡ ѧ ꙋ ѳ ѵ ѣ", true},
      {"a grave on a Cyrillic letter", U"всегда\u0300", true},
      {"decomposed breathing", U"и\u0486 мы", true},
      {"Russian", U"Отче наш, иже еси на небесех", false},
      {"Russian with stress marks", U"О\u0301тче на\u0301ш, и\u0301же еси\u0301 на небесе\u0301х", false},
      {"Russian with ё and й", U"ещё твой", false},
      {"a long Russian text with one Ukrainian word",
       U"Мы приехали в Київ поздно вечером, и город уже спал; на улицах не было никого, "
       U"кроме редких прохожих, спешивших домой после долгого рабочего дня.",
       false},
      {"Latin with a grave", U"cafe\u0300", false},
      {"nothing", U"", false},
  };
  for (const Row& r : rows) EXPECT_EQ(unicode::looks_like_church_slavonic(r.text), r.church_slavonic) << r.label;
}
