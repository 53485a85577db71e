// Inputs the fuzz targets found faults with, kept so the faults stay fixed.
// Each case is the smallest form of what was found.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bases/base_test_util.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/document.h"
#include "rubrikon/working_text.h"

using namespace rubrikon;

namespace {

std::string as_utf8_chars(const WorkingText& t) {
  std::string s;
  for (char32_t c : t.unicode_text()) {
    if (c == U'\r')
      s += "<CR>";
    else if (c == U'\n')
      s += "<LF>";
    else if (c < 0x80)
      s += static_cast<char>(c);
    else
      s += "<U+" + std::to_string(static_cast<unsigned>(c)) + ">";
  }
  return s;
}

}  // namespace

// \u10 and \u13 put a lone LF or CR into the working text, where a line end
// is always the pair CR LF; the passes and the writer count on the pair.
// They are dropped as \'0a and \'0d are: a document's line ends are \par and
// \line. The fallback character after them is still skipped.
TEST(RegressionRtfReader, UnicodeLineEndCharactersAreNotLineEnds) {
  const struct {
    const char* label;
    const char* rtf;
    const char* text;
  } cases[] = {
      {"lone LF", "{\\rtf1 a\\u10?b}", "ab"},
      {"lone CR", "{\\rtf1 a\\u13?b}", "ab"},
      {"both, no fallback", "{\\rtf1\\uc0 a\\u13\\u10 b\\par c}", "ab<CR><LF>c"},
      {"after a high surrogate", "{\\rtf1 a\\u-10179?\\u10?b}", "a<U+65533>b"},
      {"in a font name", "{\\rtf1{\\fonttbl{\\f0 Irm\\u13?ologion;}}\\f0 x}", "x"},
  };
  for (const auto& c : cases) {
    const WorkingText t = read_rtf(c.rtf, "case.rtf");
    EXPECT_EQ(as_utf8_chars(t), c.text) << c.label;
    // And what the reader gives, our writer writes and the reader reads back.
    const WorkingText back = read_rtf(write_rtf(t), "back.rtf");
    EXPECT_EQ(back.unicode_text(), t.unicode_text()) << c.label;
  }
  EXPECT_EQ(read_rtf("{\\rtf1{\\fonttbl{\\f0 Irm\\u13?ologion;}}\\f0 x}", "f.rtf").face_at(1), "Irmologion");
}

// Appending to a base whose last line ends in a lone CR: a reader skips one
// LF after a CR, so a first new line that starts with LF lost that byte and
// came back shorter. An LF is a line end of its own now, so what comes back
// must be the lines before, then the lines the new text reads as.
TEST(RegressionLineWriter, AppendAfterALoneCrKeepsTheNewLinesFirstLf) {
  const struct {
    const char* label;
    std::string before;
    std::vector<std::string> added;
  } cases[] = {
      {"one line", "a 1\r", {"\nb 2"}},
      {"lines after it", "a 1\r\n+0 x\r", {"\n21474174A3648", "\n2147483648", "\n214748364"}},
      {"end-of-file byte after the CR", std::string("a 1\r\x1A\r\n"), {"\nb"}},
      {"a line of one LF", "a\r", {"\n"}},
  };
  for (const auto& c : cases) {
    test::TempBaseDir db;
    db.write_raw("udbasen.txt", c.before);
    bases::append_lines(db.file("udbasen.txt"), c.added);
    std::vector<std::string> want;
    for (auto l : bases::split_lines(c.before)) want.emplace_back(l);
    for (const auto& a : c.added) {
      const std::string written = a + "\r\n";
      for (auto l : bases::split_lines(written)) want.emplace_back(l);
    }
    std::vector<std::string> got;
    const std::string after = db.read_raw("udbasen.txt");
    for (auto l : bases::split_lines(after)) got.emplace_back(l);
    EXPECT_EQ(got, want) << c.label;
  }
}

// A zero-width character or a soft hyphen inside a word of Unicode Church
// Slavonic stayed in the working text as a character without a code: it cut
// the word in two for the passes and became the marker byte in a page save.
// It is dropped and counted, as in typed Russian, whether the text is read as
// Church Slavonic on request or recognised as such.
TEST(RegressionChurchSlavonicReader, InvisibleCharactersInsideAWordAreDropped) {
  using Counts = WorkingText::ReadCounts;
  const struct {
    const char* label;
    const char* invisible;
    int Counts::*count;
  } cases[] = {
      {"soft hyphen", "\u00AD", &Counts::soft_hyphens},
      {"zero-width space", "\u200B", &Counts::zero_width_spaces},
      {"zero-width non-joiner", "\u200C", &Counts::zero_width_non_joiners},
      {"zero-width joiner", "\u200D", &Counts::zero_width_joiners},
      {"byte-order mark inside the text", "\uFEFF", &Counts::byte_order_marks},
  };
  // "бг҃ъ и҆ ст҃ъ" with the character after the first letter of each word.
  const std::string clean = "\u0431\u0433\u0483\u044A \u0438\u0486 \u0441\u0442\u0483\u044A";
  for (const PlainReading reading : {PlainReading::ChurchSlavonic, PlainReading::Detect}) {
    const WorkingText want = read_plain_text(clean, reading);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.label);
      const std::string with = std::string("\u0431") + c.invisible + "\u0433\u0483\u044A \u0438" + c.invisible +
                               "\u0486 \u0441" + c.invisible + "\u0442\u0483\u044A";
      LoadReport report;
      const WorkingText got = read_plain_text(with, reading, &report);
      EXPECT_TRUE(report.church_slavonic);
      EXPECT_EQ(as_utf8_chars(got), as_utf8_chars(want));
      ASSERT_EQ(got.length(), want.length());
      for (int p = 1; p <= got.length(); ++p) EXPECT_EQ(got.face_at(p), want.face_at(p)) << "at " << p;
      EXPECT_EQ(got.read_counts().*c.count, 3);
    }
  }
}

// An accent after a titlo or another combining mark of the Cyrillic block was
// dropped as if it stood after a Cyrillic letter: a foreign letter with its
// marks, which the Church Slavonic reader keeps as they are, lost its accent
// when its saved text was read again. Only an accent after a letter is taken
// up; after a mark it stays, as after any character that is not Russian.
TEST(RegressionTypedText, AnAccentAfterACyrillicMarkIsNoStrayMark) {
  const struct {
    const char* label;
    const char* utf8;
    const char* text;
  } cases[] = {
      {"after a titlo on a Latin letter", "q\u0483\u0301", "q<U+1155><U+769>"},
      {"after a titlo on a Cyrillic consonant", "\u0445\u0483\u0300", "<U+1093><U+1155><U+768>"},
      {"after a Cyrillic consonant", "\u0445\u0301", "<U+1093>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(as_utf8_chars(read_plain_text(c.utf8, PlainReading::Modern)), c.text);
  }
  // The round trip the fault broke: a foreign letter with a titlo and an
  // accent in Church Slavonic text, saved as UTF-8 and read as modern letters.
  const std::string church_slavonic = "\u0431\u0433\u0483\u044A \uD55C\u0483\u0301 \u0441\u0442\u0483\u044A";
  const WorkingText read = read_plain_text(church_slavonic, PlainReading::ChurchSlavonic);
  EXPECT_EQ(read_plain_text(write_plain_text(read, TextEncoding::Utf8), PlainReading::Modern).unicode_text(),
            read.unicode_text());
}

// \fs-1 gave its text a size of -1 half points, which our writer, taking -1
// for "no size written yet", left out, so the saved document came back at
// the default size. A size of zero or less is no size: the text takes the
// default, as where no \fs is given, and saves and reads back as it is.
TEST(RegressionRtfReader, AFontSizeOfZeroOrLessIsTheDefault) {
  const struct {
    const char* label;
    const char* rtf;
    int half_points;
  } cases[] = {
      {"negative", "{\\rtf1\\fs-1 a}", 24},
      {"zero", "{\\rtf1\\fs0 a}", 24},
      {"negative after a size", "{\\rtf1\\fs30 b\\fs-4 a}", 24},
      {"no parameter", "{\\rtf1\\fs30 b\\fs a}", 24},
      {"positive", "{\\rtf1\\fs30 a}", 30},
      {"the fuzzer's document",
       "{\\rtf1\\ansiplain\\fs-1 a\\fs banf99 cin4 {}\\plain\\fs-4 a\\fs banf99 c\\ d\\sect\\page}", 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const WorkingText t = read_rtf(c.rtf, "case.rtf");
    const int last = t.length();
    ASSERT_GE(last, 1);
    EXPECT_EQ(t.format_at(last).half_points, c.half_points);
    const WorkingText back = read_rtf(write_rtf(t), "back.rtf");
    ASSERT_EQ(back.length(), t.length());
    for (int p = 1; p <= t.length(); ++p) EXPECT_EQ(back.format_at(p).half_points, t.format_at(p).half_points) << p;
  }
}
