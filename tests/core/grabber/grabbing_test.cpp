#include "rubrikon/grabber/grabbing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/support/fixtures.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"

using namespace rubrikon;
using namespace rubrikon::grabber;
using rubrikon::test::make_text;

namespace {

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += (s.empty() ? "" : "|") + cp1251::to_utf8(l);
  return s;
}

std::string joined(const std::vector<int>& starts) {
  std::string s;
  for (int v : starts) s += (s.empty() ? "" : "|") + std::to_string(v);
  return s;
}

struct Case {
  const char* name;
  const char* text;   // UTF-8
  const char* faces;  // face letters (core/support/fixtures.h), one per page byte
  NoneAccents none;
  const char* accent;  // expected accent lines, '|' between them
  const char* iat;     // expected iat lines
};

constexpr auto Skip = NoneAccents::Skip;
constexpr auto Record = NoneAccents::Record;

const Case kCases[] = {
    // --- accents
    {"acute on the second letter", "вода", ".A..", Skip, "вода 2 acute", ""},
    {"grave and circumflex", "всея рабомъ", "...G ...C..", Skip, "всея 4 grave|рабом 4 circumflex", ""},
    {"face names compared upper-cased, type lower-cased", "вода вода", ".u.. ...l", Skip,
     "вода 2 acute|вода 4 circumflex", ""},
    {"a face that only begins with an accent face is none", "вода", ".k..", Skip, "", ""},
    {"an accent face on a consonant is none", "вода", "A.A.", Skip, "", ""},
    {"the last accent of a word counts", "вода", ".A.G", Skip, "вода 4 grave", ""},
    {"Latin letter codes are letters", "какw", "...A", Skip, "какw 4 acute", ""},
    {"breathing-and-accent faces give no accent", "аще ядэ", "a.. g.A", Skip, "яде 3 acute", "яде 3"},
    // --- the hard sign and digits
    {"a final ъ is left out", "будетъ", ".A....", Skip, "будет 2 acute", ""},
    {"a ъ inside a word still counts in the position", "объятъ", "...A..", Skip, "обят 4 acute", ""},
    {"digits belong to the word", "вода12", ".A....", Skip, "вода12 2 acute", ""},
    // --- iat
    {"iat at the third letter", "свэтъ", "", Skip, "", "свет 3"},
    {"two iats: the second counts", "вэдэти", "", Skip, "", "ведети 4"},
    {"capital iat written as small е", "ВЭРА", "", Skip, "", "ВеРА 2"},
    {"an accented iat gives both lines", "пэти", ".A..", Skip, "пети 2 acute", "пети 2"},
    {"iat after a ъ counts the ъ", "съэлъ", "", Skip, "", "сел 3"},
    // --- the check box
    {"none: an unaccented word of four letters", "вода", "", Record, "вода 1 none", ""},
    {"none: three letters give nothing", "дом", "", Record, "", ""},
    {"none: a ъ is no letter of the word", "богъ градъ", "", Record, "град 1 none", ""},
    {"none: an accented word keeps its accent", "вода", "...A", Record, "вода 4 acute", ""},
    {"none: an iat word gets both", "свэча", "", Record, "свеча 1 none", "свеча 3"},
    {"none: breathing alone is no accent", "агнецъ", "B.....", Record, "агнец 1 none", ""},
    {"none: not for a breathing-and-accent first letter", "агнецъ eсть wтче", "a..... c... b...", Record, "", ""},
    {"none: off by default", "вода", "", Skip, "", ""},
    // --- where words end
    {"punctuation and line ends separate words", "вода,\r\nвода. (вода)", ".A......A......A", Skip,
     "вода 2 acute|вода 2 acute|вода 2 acute", ""},
    {"a text ending in blanks and punctuation", "вода ..  ", ".A..", Record, "вода 2 acute", ""},
    {"a text of separators only", " ,.\r\n ", "", Record, "", ""},
    {"an empty text", "", "", Record, "", ""},
    {"a hyphen splits a word", "во-да", ".A...", Record, "во 2 acute", ""},
    {"a character outside the page splits a word", "во\u0301да", "", Record, "", ""},
};

}  // namespace

TEST(Grabbing, RecordsOfSmallTexts) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const WorkingText t = make_text(c.text, c.faces);
    const Grabbed g = grabbing(t, c.none);
    EXPECT_EQ(joined(g.accent), c.accent);
    EXPECT_EQ(joined(g.iat), c.iat);
    EXPECT_EQ(g.accent.size(), g.accent_starts.size());
    EXPECT_EQ(g.iat.size(), g.iat_starts.size());
  }
}

// The starts let a caller find the word each line came from; a line end
// counts two positions.
TEST(Grabbing, StartsCountOverTheTextWithLineEndsAsTwo) {
  const WorkingText t = make_text("вода\r\nъмэръ свэтъ", ".A......A");
  const Grabbed g = grabbing(t, NoneAccents::Skip);
  EXPECT_EQ(joined(g.accent), "вода 2 acute|мер 3 acute");
  EXPECT_EQ(joined(g.accent_starts), "1|7");
  EXPECT_EQ(joined(g.iat), "мер 3|свет 3");
  EXPECT_EQ(joined(g.iat_starts), "7|13");
}

TEST(Grabbing, ReportsProgressAfterEachWordAndStopsWhenAsked) {
  const WorkingText t = make_text("вода вода, вода", ".A.. .A..  .A..");
  std::vector<std::pair<int, int>> seen;
  GrabControl control;
  control.progress = [&](int p, int n) { seen.emplace_back(p, n); };
  Grabbed g = grabbing(t, NoneAccents::Skip, control);
  EXPECT_EQ(g.accent.size(), 3u);
  const std::vector<std::pair<int, int>> want{{5, 15}, {10, 15}, {16, 15}};
  EXPECT_EQ(seen, want);

  seen.clear();
  control.stop_requested = [&] { return seen.size() == 2; };
  g = grabbing(t, NoneAccents::Skip, control);
  EXPECT_EQ(joined(g.accent_starts), "1|6") << "the scan ends after the word it was asked at";
}

// The same scan over a document read from rich text: faces come from the
// font table, whatever case it spells them in.
TEST(Grabbing, ReadsFacesOfARichTextDocument) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fnil\\fcharset204 Irmologion;}"
      "{\\f1\\fnil\\fcharset204 IRMOLOGION ACUTE;}{\\f2\\fnil\\fcharset204 Irmologion BrthAcute;}}"
      "\\f2 \\'c0\\f0 \\'f9\\'e5 \\'ef\\f1 \\'fd\\f0 \\'f2\\'e8\\par\n"
      "\\'e2\\'ee\\'e4\\'e0\\'fa}";
  const WorkingText t = read_rtf(rtf, "doc.rtf");
  const Grabbed g = grabbing(t, NoneAccents::Record);
  EXPECT_EQ(joined(g.accent), "пети 2 acute|вода 1 none");
  EXPECT_EQ(joined(g.iat), "пети 2");
  EXPECT_EQ(joined(g.accent_starts), "5|11");
}
