#include "rubrikon/unicode/html_export.h"

#include <gtest/gtest.h>

#include "rubrikon/cp1251.h"

using namespace rubrikon;

namespace {

std::size_t count(const std::string& s, std::string_view what) {
  std::size_t n = 0;
  for (auto i = s.find(what); i != std::string::npos; i = s.find(what, i + what.size())) ++n;
  return n;
}

// The markup between <body> and </body>.
std::string body(const std::string& html) {
  const auto b = html.find("<body>\n");
  const auto e = html.find("</body>");
  if (b == std::string::npos || e == std::string::npos) return "(no body)";
  return html.substr(b + 7, e - b - 7);
}

FormatId format(WorkingText& t, const std::string& face, std::optional<Rgb> color = {}, bool bold = false,
                bool italic = false) {
  CharFormat f;
  f.face = face;
  f.color = color;
  f.bold = bold;
  f.italic = italic;
  return t.formats().intern(f);
}

}  // namespace

TEST(UnicodeHtml, PageDeclaresChurchSlavonicUtf8AndItsFonts) {
  WorkingText t;
  t.append_bytes(cp1251::from_utf8("Бг"), format(t, "Irmologion"));
  const std::string html = unicode::to_html(t, "Псалтирь <1> & \"2\"");
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n<html lang=\"cu\">")) << html;
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("<title>Псалтирь &lt;1&gt; &amp; &quot;2&quot;</title>"), std::string::npos);
  // A file name is bytes: one that is not UTF-8 still gives a UTF-8 page.
  EXPECT_NE(unicode::to_html(t, "n\xFF.txt").find("<title>n\uFFFD.txt</title>"), std::string::npos);
  // The Church Slavonic font first, the fonts that stand in for it after.
  EXPECT_NE(html.find("font-family: \"Ponomar\", \"Noto Serif\", \"Old Standard TT\", serif"), std::string::npos);
  EXPECT_NE(unicode::to_html(t, "x", "Triodion").find("font-family: \"Triodion\", \"Noto Serif\""), std::string::npos);
  EXPECT_TRUE(html.ends_with("</body>\n</html>\n"));
}

TEST(UnicodeHtml, OneParagraphPerLineWithTheExportedLetters) {
  WorkingText t;
  const FormatId plain = format(t, "Irmologion");
  t.append_bytes(cp1251::from_utf8("бл"), plain);
  t.append_bytes(cp1251::from_utf8("а"), format(t, "Irmologion Acute"));
  t.append_bytes(cp1251::from_utf8("гw\r\n\r\nu\r\n"), plain);
  t.append_bytes(cp1251::from_utf8("г"), format(t, "Irmologion SimplexTitled"));
  // Faces differ but the style does not: no span splits a letter from its
  // neighbours, and an empty line keeps its height.
  EXPECT_EQ(body(unicode::to_html(t, "x")),
            "<p>бла\u0301гѡ</p>\n"
            "<p><br></p>\n"
            "<p>ᲂу</p>\n"
            "<p>г\u0483</p>\n");
  EXPECT_EQ(body(unicode::to_html(WorkingText{}, "x")), "");
}

TEST(UnicodeHtml, ColourBoldAndItalicBecomeSpans) {
  WorkingText t;
  const Rgb red{200, 0, 16};
  t.append_bytes(cp1251::from_utf8("P"), format(t, "Irmologion", red));
  t.append_bytes(cp1251::from_utf8("а"), format(t, "Irmologion Acute", red));
  t.append_bytes(cp1251::from_utf8("P"), format(t, "Irmologion", red));
  t.append_bytes(cp1251::from_utf8(" б"), format(t, "Irmologion"));
  t.append_bytes(cp1251::from_utf8("в"), format(t, "Irmologion", {}, true, true));
  EXPECT_EQ(body(unicode::to_html(t, "x")),
            "<p><span style=\"color:#c80010;\">Ѱа\u0301Ѱ</span> б"
            "<span style=\"font-weight:bold;font-style:italic;\">в</span></p>\n");
}

TEST(UnicodeHtml, TextIsEscaped) {
  WorkingText t;
  const FormatId f = format(t, "Times New Roman");
  t.append_bytes("a<b>&c\"d\te\x10", f);
  t.append(U'\u0098', f);
  const std::string out = body(unicode::to_html(t, "x"));
  EXPECT_EQ(out, "<p>a&lt;b&gt;&amp;c&quot;d\te\uFFFD\uFFFD</p>\n");
  EXPECT_EQ(count(out, "<"), 2u) << "only the paragraph's own tags";
}

TEST(UnicodeHtml, WordsToCheckAreSpansWithTheirNoteAndTheRestAsWithoutThem) {
  WorkingText t;
  const FormatId plain = format(t, "Irmologion");
  const FormatId red = format(t, "Irmologion", Rgb{204, 8, 3});
  // "бла́гъ и\r\nдх": the accented а (a mark composed on its letter) and a
  // red letter inside the marked words.
  t.append_bytes(cp1251::from_utf8("бл"), plain);
  t.append_bytes(cp1251::from_utf8("а"), format(t, "Irmologion Acute"));
  t.append_bytes(cp1251::from_utf8("гъ и\r\nд"), plain);
  t.append_bytes(cp1251::from_utf8("х"), red);
  struct Case {
    const char* label;
    std::vector<unicode::CheckMark> marks;
    std::string body;
  } cases[] = {
      {"a word, its marks inside its span",
       {{1, 5, "unplaced 0.012"}},
       "<p><span class=\"check\" title=\"unplaced 0.012\">бла́гъ</span> и</p>\n<p>д<span "
       "style=\"color:#cc0803;\">х</span></p>\n"},
      {"a style inside a mark; the note escaped",
       {{10, 2, "a<b"}},
       "<p>бла́гъ и</p>\n<p><span class=\"check\" title=\"a&lt;b\">д<span "
       "style=\"color:#cc0803;\">х</span></span></p>\n"},
      {"a mark across a line end is cut at it; one past the text goes",
       {{7, 5, "x"}, {40, 2, "gone"}},
       "<p>бла́гъ <span class=\"check\" title=\"x\">и</span></p>\n<p><span class=\"check\" title=\"x\">д<span "
       "style=\"color:#cc0803;\">х</span></span></p>\n"},
  };
  const std::string plain_body = body(unicode::to_html(t, "t"));
  for (const auto& c : cases) {
    const std::string html = unicode::to_html(t, "t", unicode::kDefaultPageFont, c.marks);
    EXPECT_EQ(body(html), c.body) << c.label;
    EXPECT_NE(html.find("span.check { text-decoration: underline wavy"), std::string::npos) << c.label;
  }
  // No marks: the page as before.
  EXPECT_EQ(body(unicode::to_html(t, "t", unicode::kDefaultPageFont, {})), plain_body);
}
