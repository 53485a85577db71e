#include <gtest/gtest.h>

#include <string>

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
    for (char32_t ch : read_plain_text(c.bytes).unicode_text()) utf8::append(got, ch);
    EXPECT_EQ(got, c.text);
  }
}
