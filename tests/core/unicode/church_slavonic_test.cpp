/*
 * Pins down how a working text, held as page characters with a face for each, is exported as
 * Unicode Church Slavonic. Most tests are tables: each row's pieces are joined into one document,
 * exported, and compared byte for byte with the expected UTF-8. The rows cover letters first, then
 * the marks faces add, composition, the dotted i and line ends. The later tests leave the tables
 * to check how the same output is cut into paragraphs, found again from a position and measured in
 * UTF-16 units. A final sweep, run where ICU is available, asserts that the output is in NFC.
 */
#include "rubrikon/unicode/church_slavonic.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "core/support/fixtures.h"
#include "core/unicode/nfc.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/utf8.h"

using namespace rubrikon;
using rubrikon::cp1251::operator""_cp;

namespace {

// A piece of a document: text (UTF-8 literal, stored as page bytes) in one face.
struct Piece {
  // A view that owns nothing: the tables pass string literals, which outlive the document built
  // from them.
  std::string_view text;
  // A piece given without a face is in the plain Church Slavonic face, so rows name one only where
  // a mark or another font matters.
  std::string face = "Irmologion";
};

// Pieces are appended in order, so positions run on from 1 across them, whatever the face.
WorkingText doc(const std::vector<Piece>& pieces) {
  WorkingText t;
  for (const Piece& p : pieces) test::append_text(t, p.text, p.face);
  return t;
}

std::string exported(const std::vector<Piece>& pieces) { return unicode::to_utf8(doc(pieces)); }

// The code points of a UTF-8 text, for a readable failure message.
std::string code_points(std::string_view utf8) {
  std::string s;
  // Wide enough for any 32-bit value: "U+", eight hex digits, the blank and the closing zero make
  // 12.
  char buf[12];
  for (char32_t c : utf8::decode(utf8)) {
    std::snprintf(buf, sizeof buf, "U+%04X ", static_cast<unsigned>(c));
    s += buf;
  }
  return s;
}

// In a row the outer braces of the input are the list and the inner ones a piece, so {{"а",
// "Irmologion"}} is one piece with its face, not two pieces.
struct Case {
  const char* label;
  std::vector<Piece> input;
  std::string_view expected;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const std::string got = exported(c.input);
    // The comparison does not normalise, so a composed letter and the same letter with a separate
    // mark count as different. They can look alike on screen, hence the code points in the
    // message. A failed row does not stop the ones after it.
    EXPECT_EQ(got, c.expected) << c.label << ": got " << code_points(got) << ", expected " << code_points(c.expected);
  }
}

}  // namespace

TEST(UnicodeChurchSlavonic, CodesAndLettersTheFontsDrawDifferently) {
  // The letter u is the one code here that gives two characters, so output positions can run ahead
  // of the page positions.
  check({
      {"fita", {{"fF"}}, "ѳѲ"},
      {"izhitsa", {{"vV"}}, "ѵѴ"},
      {"omega", {{"wW"}}, "ѡѠ"},
      {"zelo", {{"sS"}}, "ѕЅ"},
      {"omikron", {{"oO"}}, "ѻѺ"},
      {"ksi", {{"xX"}}, "ѯѮ"},
      {"psi", {{"pP"}}, "ѱѰ"},
      {"ot", {{"tT"}}, "ѿѾ"},
      {"wide est", {{"eE"}}, "єЄ"},
      {"uk, small: narrow o and u", {{"u"}}, "ᲂу"},
      {"uk, capital: O and u", {{"U"}}, "Оу"},
      {"iotified a", {{"zZ"}}, "ꙗꙖ"},
      {"thousands sign", {{"#"}}, "҂"},
      {"iat", {{"эЭ"}}, "ѣѢ"},
      {"у is monograph uk", {{"у У"}}, "ꙋ Ꙋ"},
      {"я is little yus, also at the start of a word", {{"я языкъ Я"}}, "ѧ ѧзыкъ Ѧ"},
      {"other Cyrillic letters, ъ, ё and punctuation stay", {{"Бг, ъ ё.;"}}, "Бг, ъ ё.;"},
      {"Latin letters without a code stay", {{"aAyY_"}}, "aAyY_"},
      {"page letters of other languages stay", {{"єіїѕ"}}, "єіїѕ"},
  });
}

TEST(UnicodeChurchSlavonic, FacesBecomeMarksAfterTheirLetter) {
  // The order of breathing and accent matters: both marks have the same combining class, so
  // normalisation would never swap them, and the reverse order would be a different text.
  check({
      {"plain", {{"а", "Irmologion"}}, "а"},
      {"breathing", {{"а", "Irmologion Breathing"}}, "а\u0486"},
      {"acute", {{"а", "Irmologion Acute"}}, "а\u0301"},
      {"grave", {{"а", "Irmologion Grave"}}, "а\u0300"},
      {"circumflex", {{"а", "Irmologion Circumflex"}}, "а\u0311"},
      {"breathing before the acute", {{"а", "Irmologion BrthAcute"}}, "а\u0486\u0301"},
      {"breathing before the grave", {{"а", "Irmologion BrthGrave"}}, "а\u0486\u0300"},
      {"breathing before the circumflex", {{"а", "Irmologion BrthCircumflex"}}, "а\u0486\u0311"},
      {"titlo", {{"г", "Irmologion SimplexTitled"}}, "г\u0483"},
      {"erok", {{"д", "Irmologion Erok"}}, "д\u033E"},
      {"names compared upper-cased", {{"а", "irmologion acute"}, {"о", "IRMOLOGION GRAVE"}}, "а\u0301о\u0300"},
      {"any family face containing Title", {{"в", "Irmologion Titled"}}, "в\u0483"},
      {"any family face containing Erok", {{"з", "Irmologion EROK2"}}, "з\u033E"},
      {"the marks follow the whole digraph", {{"u", "Irmologion BrthAcute"}}, "ᲂу\u0486\u0301"},
      {"capital digraph", {{"U", "Irmologion Breathing"}}, "Оу\u0486"},
      {"a code takes its face's marks",
       {{"w", "Irmologion Grave"}, {"z", "Irmologion BrthAcute"}},
       "ѡ\u0300ꙗ\u0486\u0301"},
      {"an unknown family face draws no mark", {{"а", "Irmologion Ucs"}}, "а"},
  });
}

TEST(UnicodeChurchSlavonic, OtherFontsKeepTheirLetters) {
  // Only the Irmologion fonts draw the Latin codes as Church Slavonic letters.
  check({
      {"Latin text in another font", {{"tow", "Times New Roman"}}, "tow"},
      {"э of a Russian text", {{"это", "Times New Roman"}}, "это"},
      {"no mark from a name that merely contains a keyword", {{"а", "Titlepage Serif"}}, "а"},
      {"mixed", {{"w", "Arial"}, {"w", "Irmologion"}}, "wѡ"},
  });
}

TEST(UnicodeChurchSlavonic, FirstMarkComposesIntoNfc) {
  // A grave directly after its letter merges with it: е and U+0300 become U+0450. With BrthGrave
  // the breathing stands between them and blocks this, so all three characters remain.
  check({
      {"е grave", {{"е", "Irmologion Grave"}}, "\u0450"},
      {"и grave", {{"и", "Irmologion Grave"}}, "\u045D"},
      {"capitals", {{"Е", "Irmologion Grave"}, {"И", "Irmologion Grave"}}, "\u0400\u040D"},
      {"nothing composes after the breathing", {{"е", "Irmologion BrthGrave"}}, "е\u0486\u0300"},
      {"е acute has no composed form", {{"е", "Irmologion Acute"}}, "е\u0301"},
  });
}

TEST(UnicodeChurchSlavonic, DecimalIKeepsItsDotsOnlyWithoutAMarkInsideAWord) {
  // The dots (U+0457) appear when a letter follows, ъ included, and the i carries no mark of its
  // own; otherwise it is U+0456. In "сiя" the я follows, giving ї; in "i." a stop follows, giving
  // і. A mark on the following letter does not count.
  check({
      {"inside a word", {{"сiя"}}, "сїѧ"},
      {"before a consonant", {{"вiна"}}, "вїна"},
      {"capital", {{"Iа"}}, "Їа"},
      {"with an accent", {{"П"}, {"i", "Irmologion Acute"}, {"мена"}}, "Пі\u0301мена"},
      {"with a breathing", {{"i", "Irmologion Breathing"}, {"ерей"}}, "і\u0486ерей"},
      {"under a titlo", {{"i", "Irmologion SimplexTitled"}}, "і\u0483"},
      {"tens letter of a numeral", {{"а", "Irmologion SimplexTitled"}, {"i"}}, "а\u0483і"},
      {"before punctuation", {{"i."}}, "і."},
      {"before a line end", {{"i\r\nа"}}, "і\r\nа"},
      {"the next letter may have another face", {{"i"}, {"а", "Irmologion Acute"}}, "їа\u0301"},
      {"before the hard sign", {{"iъ"}}, "їъ"},
  });
}

TEST(UnicodeChurchSlavonic, LineEndsAreCrLf) {
  // CR LF must be taken as one line end: handling its two characters separately would double every
  // line.
  check({
      {"CR LF kept", {{"а\r\nб\r\n"}}, "а\r\nб\r\n"},
      {"lone LF", {{"а\nб"}}, "а\r\nб"},
      {"lone CR", {{"а\rб"}}, "а\r\nб"},
      {"empty lines", {{"\r\n\r\n"}}, "\r\n\r\n"},
      {"empty text", {{""}}, ""},
  });
}

TEST(UnicodeChurchSlavonic, CharactersThePageLacksPassThrough) {
  // Appended as code points, since page bytes cannot hold these characters. They still take the
  // marks of their face, here the acute.
  WorkingText t;
  CharFormat acute;
  acute.face = "Irmologion Acute";
  const FormatId f = t.formats().intern(acute);
  t.append(U'\u2DED', f);  // a superscript letter that some document already holds
  t.append(U'\u0398', f);  // Greek theta: not the code letter for 0x98
  EXPECT_EQ(unicode::to_utf8(t), "\u2DED\u0301\u0398\u0301");
}

TEST(UnicodeChurchSlavonic, ParagraphsSplitAtLineEndsWithRunsPerFormat) {
  // Positions: а1 б2 в3 CR4 LF5 CR6 LF7 w8 CR9 LF10. The empty second paragraph therefore starts
  // at 6, and lengths leave the line end out.
  const WorkingText t = doc({{"аб"}, {"в", "Irmologion Acute"}, {"\r\n\r\nw\r\n"}});
  const auto paras = unicode::paragraphs(t);
  // Must stop the test on failure, because the elements are indexed below.
  ASSERT_EQ(paras.size(), 3u) << "a final line end opens no paragraph";

  EXPECT_EQ(paras[0].first, 1);
  EXPECT_EQ(paras[0].length, 3);
  ASSERT_EQ(paras[0].runs.size(), 2u);
  EXPECT_EQ(paras[0].runs[0].utf8, "аб");
  EXPECT_EQ(t.formats().get(paras[0].runs[0].format).face, "Irmologion");
  EXPECT_EQ(paras[0].runs[1].utf8, "в\u0301");
  EXPECT_EQ(t.formats().get(paras[0].runs[1].format).face, "Irmologion Acute");

  EXPECT_EQ(paras[1].first, 6);
  EXPECT_EQ(paras[1].length, 0);
  EXPECT_TRUE(paras[1].runs.empty());

  EXPECT_EQ(paras[2].first, 8);
  EXPECT_EQ(paras[2].utf8(), "ѡ");

  EXPECT_TRUE(unicode::paragraphs(doc({{""}})).empty());
  EXPECT_EQ(unicode::paragraphs(doc({{"а\nб"}})).size(), 2u) << "lone LF";
}

TEST(UnicodeChurchSlavonic, ParagraphAtFindsTheParagraphOfAPosition) {
  // Positions: а1 б2 CR3 LF4 в5 CR6 LF7 i8
  const WorkingText t = doc({{"аб\r\nв\r\ni"}});
  struct At {
    int pos;
    int first;
    std::string_view text;
  };
  // Both characters of a line end belong to the paragraph they close, so 3 and 4 give the first
  // one. Positions outside the text are clamped: 0 to the first paragraph, 99 to the last.
  const At table[] = {
      {1, 1, "аб"}, {2, 1, "аб"}, {3, 1, "аб"}, {4, 1, "аб"}, {5, 5, "в"},
      {7, 5, "в"},  {8, 8, "і"},  {0, 1, "аб"}, {99, 8, "і"},
  };
  for (const At& a : table) {
    const auto p = unicode::paragraph_at(t, a.pos);
    EXPECT_EQ(p.first, a.first) << "pos " << a.pos;
    EXPECT_EQ(p.utf8(), a.text) << "pos " << a.pos;
  }
  // An empty text has no paragraphs, yet asking for one by position still returns a paragraph,
  // without runs.
  EXPECT_TRUE(unicode::paragraph_at(doc({{""}}), 1).runs.empty());
}

// Where each character's Unicode form begins, in UTF-16 units from the start
// of its paragraph: a view that shows the Unicode form finds the working-text
// character of a place on the page by it.
TEST(UnicodeChurchSlavonic, Utf16StartsFollowWhatEachCharacterGives) {
  // Positions: а1 б2 CR3 LF4, then the second paragraph from 5.
  const WorkingText t =
      doc({{"аб\r\n"}, {"u"}, {"м"}, {"э", "Irmologion Acute"}, {"t"}, {"г", "Irmologion SimplexTitled"}});
  struct Row {
    const char* label;
    int pos;
    // One entry per character of the paragraph, then a closing one with its total length: two
    // plain letters give 0, 1 and the end, 2.
    std::vector<int> starts;
  };
  const Row rows[] = {
      {"plain letters", 1, {0, 1, 2}},
      {"its line end belongs to it", 4, {0, 1, 2}},
      // the digraph uk gives two units, iat and its acute two, omega with
      // its t one, г and its titlo two
      {"digraph, marks, a title", 5, {0, 2, 3, 5, 6, 8}},
      {"past the end: the last paragraph", 99, {0, 2, 3, 5, 6, 8}},
  };
  for (const Row& r : rows) EXPECT_EQ(unicode::utf16_starts(t, r.pos), r.starts) << r.label;
  // With no characters only the closing entry is left.
  EXPECT_EQ(unicode::utf16_starts(WorkingText{}, 1), std::vector<int>{0});
  // The end agrees with the paragraph's own text.
  int units = 0;
  // A code point above U+FFFF takes a surrogate pair in UTF-16, hence two units.
  for (const char32_t c : utf8::decode(unicode::paragraph_at(t, 5).utf8())) units += c > 0xFFFF ? 2 : 1;
  EXPECT_EQ(units, unicode::utf16_starts(t, 5).back());
}

#ifdef RUBRIKON_HAVE_ICU
// Every page character in every face, alone and inside a word, must come out
// in NFC: a composition missing from the table would leave a letter and its
// first mark apart where stored Church Slavonic text has one character.
TEST(UnicodeChurchSlavonic, EveryCharacterInEveryFaceIsNfc) {
  const char* faces[] = {"Irmologion",
                         "Irmologion Breathing",
                         "Irmologion Acute",
                         "Irmologion Grave",
                         "Irmologion Circumflex",
                         "Irmologion BrthAcute",
                         "Irmologion BrthGrave",
                         "Irmologion BrthCircumflex",
                         "Irmologion SimplexTitled",
                         "Irmologion Erok",
                         "Times New Roman"};

  for (const char* face : faces) {
    for (int b = 1; b < 256; ++b) {
      if (b == '\r' || b == '\n' || b == cp1251::kForeign) continue;
      const std::string ch(1, static_cast<char>(b));
      // The following letter matters for i, which gets its dots only before one; alone and before
      // а it takes both paths. The added а shares the face, so it carries the marks too.
      for (const std::string& bytes : {ch, ch + "а"_cp}) {
        WorkingText t;
        CharFormat f;
        f.face = face;
        t.append_bytes(bytes, t.formats().intern(f));
        const std::string out = unicode::to_utf8(t);
        EXPECT_TRUE(test::is_nfc(out)) << face << ", byte " << b << ": " << code_points(out) << " is not NFC";
      }
    }
  }
}
#else
// Keeps the test's name in builds without ICU, so they report it as skipped instead of silently
// lacking it.
TEST(UnicodeChurchSlavonic, EveryCharacterInEveryFaceIsNfc) {
  GTEST_SKIP() << "ICU (libicu-dev) was not found at configure time";
}
#endif
