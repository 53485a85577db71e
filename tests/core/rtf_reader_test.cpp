#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/error.h"
#include "rubrikon/utf8.h"

using namespace rubrikon;

namespace {

WorkingText read(std::string_view rtf) { return read_rtf(rtf, "doc.rtf"); }

std::string utf8_text(const WorkingText& t) {
  std::string s;
  for (char32_t ch : t.unicode_text()) utf8::append(s, ch);
  return s;
}

std::string faces(const WorkingText& t) {
  std::string s;
  for (int p = 1; p <= t.length(); ++p) s += (p > 1 ? "|" : "") + t.face_at(p);
  return s;
}

const char* const kCyrillicTable = "{\\fonttbl{\\f0\\fnil\\fcharset204 Irmologion;}}";

struct ReadCase {
  const char* label;
  std::string rtf;
  std::string want;  // what `view` makes of the document read
};

// Every case's document must read without an error, and `view` of it must be
// what the case wants.
void expect_reads(const std::vector<ReadCase>& cases, std::string (*view)(const WorkingText&)) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WorkingText t;
    ASSERT_NO_THROW(t = read(c.rtf));
    EXPECT_EQ(view(t), c.want);
  }
}

}  // namespace

// What the reader makes of the characters: code pages, Unicode escapes and
// their fallbacks, special characters, and the text that is not document text.
TEST(RtfReader, DecodesCharacters) {
  const std::string cyr = kCyrillicTable;
  expect_reads(
      {
          {"\\'hh under fcharset204 overrides the document page",
           "{\\rtf1\\ansi\\ansicpg1252" + cyr + "\\f0 \\'e1\\'ee\\'e3}", "бог"},
          {"\\'hh under fcharset0 takes the \\ansicpg page",
           "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\\f0 \\'e1\\'ee\\'e3}", "бог"},
          {"a code page this reader cannot map is no matter when every letter is \\uN",
           "{\\rtf1\\ansi\\ansicpg932 ab\\u1073?}", "abб"},
          {"fcharset0 without \\ansicpg is Windows-1252",
           "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 caf\\'e9}", "café"},
          {"fcharset238 is Windows-1250",
           "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset238 Arial CE;}}\\f0 \\'b9}", "ą"},
          {"fcharset161 is Windows-1253",
           "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset161 Arial Greek;}}\\f0 \\'e1}", "α"},
          {"raw 8-bit text is decoded like \\'hh", "{\\rtf1\\ansi" + cyr + "\\f0 \xe1\xee\xe3}", "бог"},
          {"\\uN\\'3f under fcharset0, as LibreOffice writes Cyrillic",
           "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}"
           "\\f0 \\u1073\\'3f\\u1086\\'3f\\u1075\\'3f}",
           "бог"},
          {"\\uc0: no fallback follows", "{\\rtf1\\uc0\\u1073\\u1086 x}", "боx"},
          {"\\uc2 skips two, \\'hh counting one", "{\\rtf1\\uc2\\u1073\\'e1\\'e1x}", "бx"},
          {"\\uc2 skips two literal characters", "{\\rtf1\\uc2\\u1073??x}", "бx"},
          {"a control word counts as one fallback character", "{\\rtf1\\uc1\\u1073\\emdash x}", "бx"},
          {"\\uc holds for its group only", "{\\rtf1{\\uc2\\u1073??}\\u1086?x}", "боx"},
          {"the fallback ends at a group boundary", "{\\rtf1\\uc3\\u1073?{x}y}", "бxy"},
          {"negative N is N + 65536", "{\\rtf1\\u-22965?}", "ꙋ"},
          {"a surrogate pair is one character", "{\\rtf1\\u-10179?\\u-8704?}", "\U0001F600"},
          {"a lone surrogate becomes U+FFFD", "{\\rtf1\\u-10179?x}", "\uFFFDx"},
          {"so does a high surrogate at the end of a group", "{\\rtf1{\\u-10179?}x\\u-10179?}", "\uFFFDx\uFFFD"},
          {"\\u0 and a number no character has become U+FFFD", "{\\rtf1 a\\u0?b\\u99999999?c}", "a\uFFFDb\uFFFDc"},
          {"a two-byte charset's font in the table only is no matter",
           "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset128 MS Mincho;}{\\f1 Times;}}\\f1 \\'e1}", "б"},
          {"breaks", "{\\rtf1 a\\tab b\\line c\\par d\\\r\ne}", "a\tb\r\nc\r\nd\r\ne"},
          {"table cells and rows", "{\\rtf1 a\\cell b\\cell\\row c}", "a\tb\t\r\nc"},
          {"an escaped CR or LF alone is no line end", "{\\rtf1 a\\'0d\\'0ab\\'09c}", "ab\tc"},
          {"raw line ends only wrap the source", "{\\rtf1 a\r\nb\nc}", "abc"},
          {"typographic characters", "{\\rtf1\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet}",
           "—–‘’“”•"},
          {"control symbols", "{\\rtf1\\~\\-\\_\\{\\}\\\\}", "\u00A0\u00AD\u2011{}\\"},
          {"a space after a control word is its delimiter, the next one is text", "{\\rtf1\\b  x\\b0 y}", " xy"},
          {"unknown control words are ignored", "{\\rtf1\\foo12 x\\barbaz y\\qux-3 z}", "xyz"},
          {"ignorable destinations are skipped", "{\\rtf1{\\*\\generator Foo 1.0;}{\\*\\unknown {text}}x}", "x"},
          {"pictures are skipped, hex and nested groups included",
           "{\\rtf1{\\pict\\pngblip 89504e47{\\*\\blipuid 0123}}x{\\*\\shppict{\\pict 00}}"
           "{\\nonshppict{\\pict 00}}y}",
           "xy"},
          {"binary data is skipped, braces and backslashes in it too", "{\\rtf1{\\pict\\bin4 }{\\\\}y}", "y"},
          {"a field keeps its result, not its instruction",
           "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}} "
           "{\\field{\\fldinst PAGE}{\\fldrslt 3}}}",
           "link 3"},
          {"document information, styles, headers and footnotes are not text",
           "{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}{\\header H}"
           "{\\footer F}x{\\footnote N}{\\object{\\objdata 00}{\\result R}}}",
           "x"},
          {"the colour table is not text", "{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}x}", "x"},
          {"empty document", "{\\rtf1}", ""},
          {"blanks and NULs after the document", std::string("{\\rtf1 a}\r\n\0", 12), "a"},
      },
      utf8_text);
}

TEST(RtfReader, CharactersThePageLacksKeepTheirCodePoint) {
  const WorkingText t = read("{\\rtf1\\u1077\\'3f\\u769\\'3f\\u-22965\\'3f}");
  ASSERT_EQ(t.length(), 3);
  EXPECT_EQ(t.at(1), 0xE5);  // е
  EXPECT_EQ(t.unicode_at(2), U'\u0301');
  EXPECT_EQ(t.at(2), cp1251::kForeign);
  EXPECT_EQ(t.unicode_at(3), U'\uA64B');
}

// A face is the font's name exactly as the table gives it.
TEST(RtfReader, FacesComeFromTheFontTable) {
  expect_reads(
      {
          {"names with spaces; panose and falt dropped",
           "{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset204{\\*\\panose 02020603050405020304}Irmologion;}"
           "{\\f1\\fnil\\fcharset204 Irmologion SimplexTitled{\\*\\falt Times New Roman};}}"
           "\\f0 a\\f1 b\\f0 c}",
           "Irmologion|Irmologion SimplexTitled|Irmologion"},
          {"surrounding blanks trimmed", "{\\rtf1{\\fonttbl{\\f3\\fswiss\\fcharset0   Irmologion Breathing  ;}}\\f3 a}",
           "Irmologion Breathing"},
          {"a table without a group per font",
           "{\\rtf1{\\fonttbl\\f0\\fswiss Helvetica;\\f1\\froman Times;}\\f1 a\\f0 b}", "Times|Helvetica"},
          {"an entry closed by its brace without ';'", "{\\rtf1{\\fonttbl{\\f0 Alpha}{\\f1 Beta}}\\f1 a}", "Beta"},
          {"text before any \\f is in the \\deff font",
           "{\\rtf1\\deff1{\\fonttbl{\\f0 Alpha;}{\\f1 Beta;}}a\\f0 b\\plain c}", "Beta|Alpha|Beta"},
          {"a font number the table lacks falls back to the default font",
           "{\\rtf1\\deff0{\\fonttbl{\\f0 Alpha;}}\\f7 a}", "Alpha"},
          {"a name in its own charset",
           "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset204 \\'c0\\'f0\\'e8\\'e0\\'eb;}}\\f0 a}", "Ариал"},
          {"breaks and tabs are no part of a name", "{\\rtf1{\\fonttbl{\\f0 Al\\tab pha\\par;}}\\f0 a}", "Alpha"},
          {"a name given in \\uN", "{\\rtf1{\\fonttbl{\\f0 \\u1040?b;}}\\f0 a}", "Аb"},
          {"groups give the face back", "{\\rtf1{\\fonttbl{\\f0 A;}{\\f1 B;}}\\f0 a{\\f1 b}c}", "A|B|A"},
          {"a font table after text applies to what follows", "{\\rtf1 a{\\fonttbl{\\f0 A;}}b}", "|A"},
      },
      faces);
}

TEST(RtfReader, KeepsSizeStyleAndColourAndRestoresThemAtGroupEnds) {
  const WorkingText t = read(
      "{\\rtf1{\\fonttbl{\\f0 A;}{\\f1 B;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
      "\\f0\\fs32 a{\\f1\\b\\cf1 b{\\i\\ul c}d}e\\plain f\\cf2 g\\ul h\\ul0 i\\uldb j\\ulnone k"
      "\\b\\i l\\b0\\i0 m\\cf0 n}");
  const Rgb red{255, 0, 0}, blue{0, 0, 255};
  struct Expected {
    char ch;
    const char* face;
    int half_points;
    bool bold, italic, underline;
    std::optional<Rgb> color;
  } expected[] = {
      {'a', "A", 32, false, false, false, std::nullopt},
      {'b', "B", 32, true, false, false, red},
      {'c', "B", 32, true, true, true, red},
      {'d', "B", 32, true, false, false, red},
      {'e', "A", 32, false, false, false, std::nullopt},
      {'f', "A", 24, false, false, false, std::nullopt},
      {'g', "A", 24, false, false, false, blue},
      {'h', "A", 24, false, false, true, blue},
      {'i', "A", 24, false, false, false, blue},
      {'j', "A", 24, false, false, true, blue},
      {'k', "A", 24, false, false, false, blue},
      {'l', "A", 24, true, true, false, blue},
      {'m', "A", 24, false, false, false, blue},
      {'n', "A", 24, false, false, false, std::nullopt},
  };
  ASSERT_EQ(t.length(), static_cast<int>(std::size(expected)));
  for (int p = 1; p <= t.length(); ++p) {
    const auto& e = expected[p - 1];
    SCOPED_TRACE(std::string("character ") + e.ch);
    const CharFormat& f = t.format_at(p);
    EXPECT_EQ(t.at(p), e.ch);
    EXPECT_EQ(f.face, e.face);
    EXPECT_EQ(f.half_points, e.half_points);
    EXPECT_EQ(f.bold, e.bold);
    EXPECT_EQ(f.italic, e.italic);
    EXPECT_EQ(f.underline, e.underline);
    EXPECT_EQ(f.color, e.color);
  }
}

TEST(RtfReader, LineEndsTakeTheFormatOfTheirPlace) {
  const WorkingText t = read("{\\rtf1{\\fonttbl{\\f0 A;}{\\f1 B;}}\\f0 a\\f1\\par b}");
  ASSERT_EQ(utf8_text(t), "a\r\nb");
  EXPECT_EQ(faces(t), "A|B|B|B");
}

// Faulty documents are refused, saying where; never read as far as they go.
TEST(RtfReader, RefusesFaultyDocumentsAndSaysWhere) {
  struct Case {
    const char* label;
    std::string rtf;
    int line;
    std::string detail_part;
  };
  const Case cases[] = {
      {"ends inside a group", "{\\rtf1\n{\\f0 abc", 2,
       "2 groups are not closed; the innermost opens at line 2, column 1 (byte 7)"},
      {"cut short in the middle", "{\\rtf1 abc \\'e", 1, "1 group is not closed"},
      {"a lone backslash at the end", "{\\rtf1 abc\\", 1,
       "the document ends at line 1, column 12 (byte 11) inside a group"},
      {"a code page this reader cannot map", "{\\rtf1\\ansi\\ansicpg932 ab\\'82\\'a0}", 1,
       "the document is in code page 932 (\\ansicpg932), which this program cannot read, at line 1, column"},
      {"a stray closing brace", "{\\rtf1 abc}}", 1, "'}' at line 1, column 12 (byte 11) closes no group"},
      {"a brace that closes the document early", "{\\rtf1 a}\r\nb}", 2,
       "the outermost group closes at line 1, column 9 (byte 8) but more follows at line 2, column 1"},
      {"not rich text at all", "hello", 1, "does not begin with {\\rtf"},
      {"text in Shift-JIS", "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 ab\\'82\\'a0}", 1,
       "the text is in Shift-JIS (\\fcharset128), which this program cannot read, at line 1, column"},
      {"text in Big5", "{\\rtf1{\\fonttbl{\\f3\\fcharset136 MingLiU;}}\\f3 \\'a4}", 1, "Big5 (\\fcharset136)"},
      {"binary data past the end", "{\\rtf1\\bin100 ab}", 1, "binary data at line 1, column 7"},
      {"groups nested without end", "{\\rtf1" + std::string(20000, '{'), 1, "nested more than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      read(c.rtf);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), "Invalid rich-text document");
      EXPECT_EQ(e.path(), "doc.rtf");
      EXPECT_EQ(e.line(), c.line);
      EXPECT_NE(e.detail().find(c.detail_part), std::string::npos) << e.detail();
      EXPECT_NE(std::string(e.what()).find("doc.rtf:" + std::to_string(c.line) + ": "), std::string::npos) << e.what();
    }
  }
}

// Every proper prefix of a document has an open group, so each one must be
// refused: none may crash, and none may come back as a shorter text.
TEST(RtfReader, EveryTruncationIsAnError) {
  const std::string doc =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Irmologion;}"
      "{\\f1\\fnil\\fcharset204{\\*\\panose 00}Irmologion Acute;}}{\\colortbl;\\red255\\green0\\blue0;}"
      "{\\*\\generator x;}\\pard\\plain\\f0\\fs32 \\'cf\\'ee \\f1\\cf1 \\'e1\\f0\\uc1\\u769?\\par\r\n"
      "{\\pict\\bin3 {}}}{\\field{\\*\\fldinst X}{\\fldrslt \\u-10179?\\u-8704?}}\\tab x}";
  ASSERT_NO_THROW(read(doc));
  for (std::size_t n = 0; n < doc.size(); ++n) {
    SCOPED_TRACE("prefix of " + std::to_string(n) + " bytes");
    EXPECT_THROW(read(std::string_view(doc).substr(0, n)), Error);
  }
}

// Damaged documents (bytes RTF gives meaning to, dropped in at random) are
// read or refused with an Error; nothing else may happen, under the sanitizers
// included.
TEST(RtfReader, DamagedDocumentsAreReadOrRefused) {
  const std::string doc =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Irmologion;}"
      "{\\f1\\fcharset238 B;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs32 \\'cf\\'ee "
      "\\f1\\cf1\\b \\'e1\\f0\\uc2\\u769??\\par{\\pict\\bin3 {}}}{\\*\\x y}\\u-10179?\\u-8704?\\tab x}";
  const char alphabet[] = "{}\\'09afu-* ;bin\xe1";
  std::mt19937 rng(5);
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = doc;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = rng() % damaged.size();
      const char c = alphabet[rng() % (sizeof alphabet - 1)];
      if (rng() % 2) {
        damaged[at] = c;
      } else {
        damaged.insert(at, 1, c);
      }
    }
    try {
      read(damaged);
    } catch (const Error&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << "unexpected " << e.what() << " for " << damaged;
    }
  }
}
