#include "rubrikon/cp1251.h"

#include <gtest/gtest.h>

#include "rubrikon/char_classes.h"

using namespace rubrikon;
using namespace rubrikon::cp1251;

TEST(Cp1251, EveryByteRoundTripsThroughUnicode) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    ASSERT_EQ(from_unicode(to_unicode(byte)), byte) << "byte " << b;
  }
}

TEST(Cp1251, KnownMappings) {
  struct Case {
    std::uint8_t byte;
    char32_t ch;
  } cases[] = {{0xC0, U'А'}, {0xFF, U'я'}, {0xA8, U'Ё'}, {0xB8, U'ё'}, {0xB2, U'І'}, {0xB3, U'і'},     {0xAF, U'Ї'},
               {0xBF, U'ї'}, {0xAA, U'Є'}, {0xBA, U'є'}, {0xA1, U'Ў'}, {0xA2, U'ў'}, {0xA5, U'Ґ'},     {0xB4, U'ґ'},
               {0x88, U'€'}, {0x99, U'™'}, {0xAB, U'«'}, {0xB9, U'№'}, {0x96, U'–'}, {0x98, U'\u0098'}};
  for (const auto& c : cases) {
    EXPECT_EQ(to_unicode(c.byte), c.ch) << std::hex << int(c.byte);
    EXPECT_EQ(from_unicode(c.ch), c.byte) << std::hex << int(c.byte);
  }
}

TEST(Cp1251, CharactersThePageLacksBecomeTheForeignByte) {
  for (char32_t ch : {U'\u0301', U'\u0483', U'ѣ', U'α', U'\U0001F600'}) {
    EXPECT_FALSE(from_unicode(ch).has_value());
    EXPECT_EQ(byte_for(ch), kForeign);
  }
  EXPECT_FALSE(vowels().contains(kForeign));
  EXPECT_FALSE(consonants().contains(kForeign));
  EXPECT_FALSE(delimiters().contains(kForeign));
  EXPECT_FALSE(digits().contains(kForeign));
}

TEST(Cp1251, CaseMappingFollowsTheWindowsRules) {
  struct Case {
    const char* lower;
    const char* upper;
  } cases[] = {
      {"abcxyz", "ABCXYZ"},
      {"абвгдежзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
      {"ёіїєўґ", "ЁІЇЄЎҐ"},
      {"ђѓљњќћџјѕ", "ЂЃЉЊЌЋЏЈЅ"},
  };
  for (const auto& c : cases) {
    const std::string lo = from_utf8(c.lower), up = from_utf8(c.upper);
    EXPECT_EQ(uc(lo), up) << c.lower;
    EXPECT_EQ(lc(up), lo) << c.upper;
  }
  // Signs, digits and the micro sign (whose capital the page lacks) map to themselves.
  for (std::uint8_t b : {0x30, 0x2D, 0xB5, 0xAB, 0x98, 0x0D}) EXPECT_EQ(upper(b), b) << int(b);
  int letters = 0;
  for (int b = 0; b < 256; ++b) letters += upper(static_cast<std::uint8_t>(b)) != b;
  EXPECT_EQ(letters, 26 + 32 + 15);  // Latin, Russian, and the other letters of the page
}

TEST(Cp1251, Utf8Conversion) {
  const std::string page = "\xCF\xF0\xE8\xE2\xE5\xF2, world \xB9 1";  // Привет, world № 1
  EXPECT_EQ(to_utf8(page), "Привет, world № 1");
  EXPECT_EQ(from_utf8("Привет, world № 1"), page);
  EXPECT_EQ(from_utf8("а\u0301"), std::string("\xE0") + char(kForeign));
}

TEST(CharClasses, MembersAndSizes) {
  EXPECT_EQ(vowels().size(), 32u);
  EXPECT_EQ(consonants().size(), 58u);
  EXPECT_EQ(delimiters().size(), 13u);
  EXPECT_EQ(digits().size(), 10u);
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<std::uint8_t>(b);
    const int in = vowels().contains(c) + consonants().contains(c) + delimiters().contains(c) + digits().contains(c);
    EXPECT_LE(in, 1) << "byte " << b << " is in two classes";
  }
  struct Case {
    std::uint8_t byte;
    const ByteSet* cls;  // nullptr: in no class
  } cases[] = {{0xFA, nullptr},       {0xDA, nullptr},       {0xFC, &consonants()}, {0x0A, nullptr},
               {0x10, &delimiters()}, {0x0D, &delimiters()}, {0x09, nullptr},       {0x2D, nullptr},
               {0xB8, nullptr},       {0x78, nullptr},       {0x74, &consonants()}, {0x23, &consonants()},
               {0x5F, &consonants()}, {0xE9, &vowels()},     {0x77, &vowels()},     {0x5B, &delimiters()},
               {0x35, &digits()}};
  for (const auto& c : cases) {
    for (const ByteSet* cls : {&vowels(), &consonants(), &delimiters(), &digits()})
      EXPECT_EQ(cls->contains(c.byte), cls == c.cls) << std::hex << int(c.byte);
  }
}
