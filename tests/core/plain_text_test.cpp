#include <gtest/gtest.h>

#include <string>

#include "core/support/fixtures.h"
#include "rubrikon/document.h"
#include "rubrikon/utf8.h"

using namespace rubrikon;

TEST(PlainText, ReadsUtf8OrCodePage1251AndEndsEveryLineWithCrLf) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string text;  // UTF-8
  };
  const Case cases[] = {
      {"UTF-8 with a BOM", "\xEF\xBB\xBF\xD0\xB1\xD0\xBE\xD0\xB3", "бог"},
      {"UTF-8 with a BOM, ASCII only", "\xEF\xBB\xBF" "abc", "abc"},
      {"UTF-8 without a BOM", "\xD0\xB1\xD0\xBE\xD0\xB3 \xD1\xA3", "бог ѣ"},
      {"code page 1251", "\xE1\xEE\xE3 \xB9", "бог №"},
      {"bytes that are not UTF-8 are code page 1251", "\xD0\xB1\xE1", "Р±б"},
      {"a lone LF becomes CR LF", "a\nb\n", "a\r\nb\r\n"},
      {"a lone CR becomes CR LF", "a\rb", "a\r\nb"},
      {"CR LF stays one line end", "a\r\nb", "a\r\nb"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string got;
    for (char32_t ch : read_plain_text(c.bytes, PlainReading::Modern).unicode_text()) utf8::append(got, ch);
    EXPECT_EQ(got, c.text);
  }
}

// Unicode Church Slavonic is told from other text and read into the 8-bit
// encoding; asked for, either reading is taken.
TEST(PlainText, ReadsUnicodeChurchSlavonicWhenTheTextIsIt) {
  struct Case {
    const char* label;
    std::string bytes;
    PlainReading reading;
    std::string text;   // UTF-8 of the working text's characters
    std::string faces;  // face letters (fixtures.h)
    bool church_slavonic;
    int dropped;
  };
  const Case cases[] = {
      {"Church Slavonic is recognised", "ѻ҆те́цъ гдⷭ҇ь", PlainReading::Detect, "oтецъ гдь", "B.A....T.", true, 1},
      {"with a BOM too", "\xEF\xBB\xBFѡ҆", PlainReading::Detect, "w", "B", true, 0},
      {"Russian with stress marks stays Russian, the marks flags on their vowels", "О́тче на́ш",
       PlainReading::Detect, "Отче наш", "????????", false, 0},
      {"Church Slavonic read as it is when asked", "ѻ҆", PlainReading::Modern, "ѻ\u0486", "??", false, 0},
      {"Russian read as Church Slavonic when asked", "на́ш", PlainReading::ChurchSlavonic, "наш", ".A.", true, 0},
      {"a code-page text with і is never taken for it", "\xB3\xE4\xE5", PlainReading::Detect, "іде", "???",
       false, 0},
      {"but is read as it when asked", "\xB3\xE4\xE5", PlainReading::ChurchSlavonic, "iде", "...", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LoadReport report;
    report.counts.uncoded = 99;  // a report is always written afresh
    const WorkingText t = read_plain_text(c.bytes, c.reading, &report);
    std::string got;
    for (char32_t ch : t.unicode_text()) utf8::append(got, ch);
    EXPECT_EQ(got, c.text);
    EXPECT_EQ(test::face_map(t), c.faces);
    EXPECT_EQ(report.church_slavonic, c.church_slavonic);
    EXPECT_EQ(report.counts.dropped(), c.dropped);
    EXPECT_EQ(report.counts.uncoded, 0);
  }
}

TEST(PlainText, LoadingAFileReportsTheChurchSlavonicReading) {
  test::TempDir dir;
  dir.write_raw("cu.txt", "бг҃ъ ѽ\r\n");
  LoadReport report;
  const WorkingText t = load_document(dir.file("cu.txt"), PlainReading::Detect, &report);
  EXPECT_EQ(test::face_map(t), ".T..B..");
  EXPECT_TRUE(report.church_slavonic);
  EXPECT_EQ(report.counts.faceless_marks, 1);
}
