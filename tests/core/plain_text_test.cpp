/*
 * Checks how raw bytes become a working text: which encoding is taken, how line ends are made
 * uniform, and which files are refused. All but one of the tests walk a table of cases. Those
 * about decoding hand bytes straight to read_plain_text, while the refusals go through
 * load_document on files in a temporary directory, because path and line are part of the error.
 * Results are turned back into UTF-8 character by character for comparison, and a LoadReport
 * carries what the text alone can't show, such as where bad sequences stood.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/support/fixtures.h"
#include "rubrikon/document.h"
#include "rubrikon/error.h"
#include "rubrikon/utf8.h"

using namespace rubrikon;

TEST(PlainText, ReadsUtf8OrCodePage1251AndEndsEveryLineWithCrLf) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string text;  // UTF-8
  };
  // In the row D0 B1 E1, the first two bytes alone would be a valid UTF-8 б, but the broken E1
  // after them turns the whole text into code page 1251, so D0 B1 comes out as Р±. The literal
  // with the BOM is closed before "abc" because a hex escape swallows every hex digit after it,
  // and a, b and c are hex digits.
  const Case cases[] = {
      {"UTF-8 with a BOM", "\xEF\xBB\xBF\xD0\xB1\xD0\xBE\xD0\xB3", "бог"},
      {"UTF-8 with a BOM, ASCII only",
       "\xEF\xBB\xBF"
       "abc",
       "abc"},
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
    // Modern is asked for outright, so recognition of Church Slavonic plays no part and ѣ must
    // come through unchanged.
    for (char32_t ch : read_plain_text(c.bytes, PlainReading::Modern).unicode_text()) utf8::append(got, ch);
    EXPECT_EQ(got, c.text);
  }
}

// Text that is not what it seems at first sight: UTF-8 with a damaged byte
// or a character cut at the end, UTF-16 with its byte-order mark. Each is
// read as what it is, and every bad sequence is reported and kept visible.
TEST(PlainText, MisleadingTextsAreReadAsWhatTheyAre) {
  using Bad = LoadReport::BadSequence;
  struct Case {
    const char* label;
    std::string bytes;
    std::string text;                              // UTF-8
    std::vector<std::pair<int, std::size_t>> bad;  // line, byte
  };
  // The UTF-16 rows give their length because the bytes hold zeros, at which a plain C string
  // would end. Their damage is not listed as bad UTF-8: the odd last byte shows as U+FFFD in the
  // text while the list stays empty.
  const Case cases[] = {
      {"UTF-8 with one bad byte", "\xD0\x91\xD0\xBB\xD0\xB0\r\n\xD0\xB3\xFF\xD0\xBE", "Бла\r\nг\uFFFDо", {{2, 10}}},
      {"UTF-8 cut inside its last character", "\xD0\x91\xD0\xBB\xD0", "Бл\uFFFD", {{1, 4}}},
      {"a cut three-byte character is one bad sequence", "\xD0\x91\xD0\xBB\xE2\x80 x", "Бл\uFFFD x", {{1, 4}}},
      {"UTF-8 with a BOM and a bad byte", "\xEF\xBB\xBF\xD0\x91\xD0\xBB\x80\xD0\xB0", "Бл\uFFFDа", {{1, 7}}},
      {"UTF-16 little-endian", std::string("\xFF\xFE\x11\x04\x3B\x04\n\0a\0", 10), "Бл\r\na", {}},
      {"UTF-16 big-endian with a pair", std::string("\xFE\xFF\x04\x11\xD8\x3D\xDE\x00", 8), "Б😀", {}},
      {"UTF-16 with an odd last byte", std::string("\xFF\xFE\x11\x04\x3B", 5), "Б\uFFFD", {}},
      {"code page 1251 stays code page 1251", "\xC1\xEB\xE0\xE3\xEE", "Благо", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LoadReport report;
    std::string got;
    for (char32_t ch : read_plain_text(c.bytes, PlainReading::Modern, &report).unicode_text()) utf8::append(got, ch);
    EXPECT_EQ(got, c.text);
    std::vector<std::pair<int, std::size_t>> bad;
    for (const Bad& b : report.bad_utf8) bad.emplace_back(b.line, b.byte);
    // Comparing whole lists also catches a sequence reported twice or a false report on a clean
    // case.
    EXPECT_EQ(bad, c.bad);
  }
}

// Files that are no text at all are refused by name, not read as a page of
// mojibake; the system's words are given for a path that cannot be opened.
TEST(PlainText, FilesThatAreNoTextAreRefused) {
  test::TempDir dir;
  const struct {
    const char* label;
    // Holds the program's zero bytes, hence the explicit length of 20 in that row.
    std::string bytes;
  } files[] = {
      {"a program", std::string("\x7F"
                                "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                                20)},
      {"an RTF cut inside its header", "{\\rt"},
      {"an RTF cut after its brace and backslash", "{\\"},
  };
  for (const auto& f : files) {
    // The name has no extension, so only the content can decide the refusal.
    dir.write_raw("doc", f.bytes);
    const Error e = test::error_from([&] { load_document(dir.file("doc")); }, f.label);
    EXPECT_EQ(e.what(), dir.file("doc") + ": not a text or RTF document") << f.label;
  }
  // A PDF whose bytes are all ASCII (no binary stream) is still no text.
  dir.write_raw("doc.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n");
  const std::string pdf = test::error_from([&] { load_document(dir.file("doc.pdf")); }, "a PDF").what();
  // rfind with position 0 tests for a prefix, leaving the rest of the message free.
  EXPECT_EQ(pdf.rfind(dir.file("doc.pdf") + ": not a text or RTF document", 0), 0u) << pdf;
  // The file name has pdf in small letters, so it can't satisfy this search by itself.
  EXPECT_NE(pdf.find("PDF"), std::string::npos) << pdf;
  // 300 characters exceed the 255 bytes that common file systems allow for one name.
  const std::string long_name = dir.path() + std::string(300, 'x');
  EXPECT_EQ(test::error_from([&] { load_document(long_name); }).message(), "File name too long");
  // The link points to itself, so opening it can never reach a file.
  std::filesystem::create_symlink(dir.file("loop"), dir.file("loop"));
  EXPECT_EQ(test::error_from([&] { load_document(dir.file("loop")); }).message(), "Too many levels of symbolic links");
}

// Unicode Church Slavonic is told from other text and read into the 8-bit
// encoding; asked for, either reading is taken.
TEST(PlainText, ReadsUnicodeChurchSlavonicWhenTheTextIsIt) {
  struct Case {
    const char* label;
    std::string bytes;
    PlainReading reading;
    std::string text;   // UTF-8 of the working text's characters
    // One letter for each character of the text, spaces included. A combining mark takes no place
    // of its own but sets the face of its letter: in the first case B falls on the opening o, A on
    // the е of the same word and T on the д of the second.
    std::string faces;  // face letters (fixtures.h)
    bool church_slavonic;
    int dropped;
  };
  // The last two rows share the same bytes: Detect keeps і as a modern letter, while the explicit
  // request turns it into the i of the 8-bit encoding.
  const Case cases[] = {
      {"Church Slavonic is recognised", "ѻ҆те́цъ гдⷭ҇ь", PlainReading::Detect, "oтецъ гдь", "B.A....T.", true, 0},
      {"with a BOM too", "\xEF\xBB\xBFѡ҆", PlainReading::Detect, "w", "B", true, 0},
      {"in UTF-16 too", std::string("\xFF\xFE\x61\x04\x86\x04", 6), PlainReading::Detect, "w", "B", true, 0},
      {"Russian with stress marks stays Russian, the marks flags on their vowels", "О́тче на́ш", PlainReading::Detect,
       "Отче наш", "????????", false, 0},
      {"Church Slavonic read as it is when asked", "ѻ҆", PlainReading::Modern, "ѻ\u0486", "??", false, 0},
      {"Russian read as Church Slavonic when asked", "на́ш", PlainReading::ChurchSlavonic, "наш", ".A.", true, 0},
      {"a code-page text with і is never taken for it", "\xB3\xE4\xE5", PlainReading::Detect, "іде", "???", false, 0},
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
  // Seven places: б, г with its titlo, ъ, the space, ѽ as a single letter with face B, then CR and
  // LF.
  EXPECT_EQ(test::face_map(t), ".T..B..");
  EXPECT_TRUE(report.church_slavonic);
  EXPECT_EQ(report.counts.faceless_marks, 1);
}

// Documents that are not what their name or content says are refused with
// the file's name (and line), never read as something else.
TEST(PlainText, DocumentsThatCannotBeAreRefusedByName) {
  test::TempDir dir;
  // 200 letters but 400 bytes, so the row that must be read proves that the limit counts letters,
  // not bytes.
  std::string letters_200;
  for (int i = 0; i < 200; ++i) letters_200 += "\xD0\xB0";  // а
  const struct {
    const char* label;
    const char* name;
    std::string bytes;
    int line;
    const char* message;  // empty: read
  } files[] = {
      {"an HTML page saved as .rtf", "page.rtf", "<html><body>\xD0\x91\xD0\xBB\xD0\xB0\xD0\xB3\xD0\xBE</body></html>",
       0, "not an RTF document: the file does not begin with {\\rtf"},
      {"so in capitals", "PAGE.RTF", "plain words\r\n", 0, "not an RTF document: the file does not begin with {\\rtf"},
      {"a word of 201 letters, UTF-8", "long.txt", "\xD0\x91\r\n\xD0\xB0" + letters_200 + " x\r\n", 2,
       "a word longer than 200 letters: no document holds one"},
      {"a word of 201 letters in RTF", "long.rtf",
       "{\\rtf1\\ansi\\ansicpg1251 a\\par " + std::string(201, '\xE0') + "}", 2,
       "a word longer than 200 letters: no document holds one"},
      {"a word of a megabyte", "huge.txt", "\xD0\x91 " + std::string(1 << 20, 'a'), 1,
       "a word longer than 200 letters: no document holds one"},
      {"a word of 200 letters is read", "word.txt", letters_200 + "\r\n", 0, ""},
      {"a long line of underscores is read", "rule.txt", std::string(400, '_') + "\r\n", 0, ""},
  };
  for (const auto& f : files) {
    dir.write_raw(f.name, f.bytes);
    // For the accepted files only the absence of an error is checked. The 400 underscores pass
    // because they are not letters.
    if (!*f.message) {
      EXPECT_NO_THROW(load_document(dir.file(f.name))) << f.label;
      continue;
    }
    const Error e = test::error_from([&] { load_document(dir.file(f.name)); }, f.label);
    EXPECT_EQ(e.message(), f.message) << f.label;
    // The message holds no file name; path and line are kept apart from it, and what() puts the
    // path in front.
    EXPECT_EQ(e.path(), dir.file(f.name)) << f.label;
    EXPECT_EQ(e.line(), f.line) << f.label;
  }
  // The .txt ending makes the directory look like a text by name, yet it must be refused as a
  // directory.
  std::filesystem::create_directory(dir.file("folder.txt"));
  EXPECT_EQ(test::error_from([&] { load_document(dir.file("folder.txt")); }).what(),
            dir.file("folder.txt") + ": is a directory");
}
