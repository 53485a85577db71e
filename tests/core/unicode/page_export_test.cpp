/*
 * Checks the ODF and TeX exports, the choice of a format by file name and the rule for font names.
 * The export tests build a WorkingText run by run through format() and add(), export it and look
 * at the markup; rubric_text() gives several of them the same sample. ODF output is a zip archive,
 * so member() unpacks one part and odt_body() cuts the paragraphs out of content.xml, while TeX
 * output is a plain string that can be compared whole in its Body form. The last test ties
 * page_bytes to the single exporters.
 */
#include "rubrikon/unicode/page_export.h"

#include <gtest/gtest.h>

#include "rubrikon/cp1251.h"
#include "rubrikon/unicode/church_slavonic.h"
#include "rubrikon/unicode/html_export.h"
#include "rubrikon/zip_archive.h"

using namespace rubrikon;
using unicode::PageOptions;

namespace {

FormatId format(WorkingText& t, const std::string& face, std::optional<Rgb> color = {}, bool bold = false,
                bool italic = false, bool underline = false) {
  CharFormat f;
  f.face = face;
  f.color = color;
  f.bold = bold;
  f.italic = italic;
  f.underline = underline;
  // 28 half-points are 14 pt, the same size as the fo:font-size that the ODF style test expects.
  f.half_points = 28;
  return t.formats().intern(f);
}

void add(WorkingText& t, std::string_view utf8, FormatId f) { t.append_bytes(cp1251::from_utf8(utf8), f); }

// A part that is not there gives a short text instead of an error, so a failed comparison prints
// what was missing. A check that something is absent would pass on that text too; pair it with one
// that finds something in the same part.
std::string member(const std::string& odt, std::string_view name) {
  for (const auto& m : zip::read_archive(odt, "test.odt"))
    if (m.name == name) return m.data;
  return "(no " + std::string(name) + ")";
}

// The markup between <office:text> and </office:text>.
std::string odt_body(const std::string& odt) {
  const std::string c = member(odt, "content.xml");
  const auto b = c.find("<office:text>\n");
  const auto e = c.find("</office:text>");
  if (b == std::string::npos || e == std::string::npos) return "(no body)";
  // 14 is the length of the opening office:text tag with its line feed.
  return c.substr(b + 14, e - b - 14);
}

bool has(const std::string& s, std::string_view what) { return s.find(what) != std::string::npos; }

// A psalm's title in cinnabar, a word in another colour, one bold: the text
// every page test starts from.
WorkingText rubric_text() {
  WorkingText t;
  const FormatId plain = format(t, "Irmologion");
  // Three runs in two faces but one colour: the exports must join them under one Rubric span or
  // one \cuKinovar group.
  add(t, "P", format(t, "Irmologion", unicode::kCinnabar));
  add(t, "а", format(t, "Irmologion Acute", unicode::kCinnabar));
  add(t, "лом", format(t, "Irmologion", unicode::kCinnabar));
  add(t, " а\r\n", plain);
  add(t, "Бл", plain);
  add(t, "ж", format(t, "Irmologion SimplexTitled"));
  add(t, "енъ", plain);
  // The blank before the word belongs to the blue run, so the expected markup has it inside the
  // blue span. The blank after the word is a plain run of its own and stays outside.
  add(t, " мужъ", format(t, "Irmologion", Rgb{0, 0, 200}));
  add(t, " ", plain);
  add(t, "и", format(t, "Irmologion Breathing", {}, true));
  add(t, "же", format(t, "Irmologion", {}, true));
  return t;
}

}  // namespace

TEST(PageFormat, ChosenByTheExtensionInAnyCase) {
  using F = unicode::PageFormat;
  // Only what follows the last dot of the last path component counts: a.tex.rtf is not TeX, and
  // the dot in a.odt/b belongs to a directory. A name that is only an extension, as .tex, has no
  // format either.
  const std::pair<const char*, std::optional<F>> cases[] = {
      {"a.txt", F::Text},    {"dir.x/A.TXT", F::Text}, {"a.html", F::Html},       {"a.HTM", F::Html},
      {"a.odt", F::Odt},     {"a.Odt", F::Odt},        {"a.tex", F::Tex},         {"a.rtf", std::nullopt},
      {"odt", std::nullopt}, {".tex", std::nullopt},   {"a.odt/b", std::nullopt}, {"a.tex.rtf", std::nullopt},
      {"a", std::nullopt},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(unicode::page_format_of(path), want) << path;
}

TEST(PageFormat, FontNamesThatEveryPageCanCarry) {
  // The refused characters mean something in at least one output: the colon starts the font
  // feature in ODF names (as in Triodion:ss01=1), quotes and angle brackets belong to XML and
  // HTML, the comma and semicolon to CSS, and the brace, backslash and percent sign to TeX.
  // Letters outside ASCII are allowed.
  const std::pair<const char*, bool> cases[] = {
      {"Ponomar", true},
      {"Triodion ieUcs", true},
      {"Monomakh Unicode TT", true},
      {"Шрифт", true},
      {"", false},
      {" Ponomar", false},
      {"Ponomar ", false},
      {"Ponomar:ss01=1", false},
      {"Pon\"omar", false},
      {"Pon}omar", false},
      {"a\\b", false},
      {"a<b", false},
      {"a;b", false},
      {"a,b", false},
      {"a\tb", false},
      {"a%b", false},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(unicode::is_page_font_name(name), want) << name;
  // Plain letters, so it is the length alone that refuses this name.
  EXPECT_FALSE(unicode::is_page_font_name(std::string(101, 'a')));
}

TEST(OdtExport, ZippedAsOdfWantsWithFontLanguageAndHyphenation) {
  const std::string odt = unicode::to_odt(rubric_text(), {.font = "Triodion"});
  const auto members = zip::read_archive(odt, "test.odt");
  ASSERT_FALSE(members.empty());
  // ODF wants the mimetype member first and uncompressed, so that a reader can tell the file's
  // type from its leading bytes without unpacking anything.
  EXPECT_EQ(members[0].name, "mimetype");
  EXPECT_TRUE(members[0].stored);
  EXPECT_EQ(members[0].data, "application/vnd.oasis.opendocument.text");
  const std::string manifest = member(odt, "META-INF/manifest.xml");
  for (const char* part : {"content.xml", "styles.xml", "meta.xml"})
    EXPECT_TRUE(has(manifest, std::string("manifest:full-path=\"") + part + "\"")) << part;

  const std::string styles = member(odt, "styles.xml");
  EXPECT_TRUE(
      has(styles, "style:font-face style:name=\"Triodion:ss01=1\" svg:font-family=\"&apos;Triodion:ss01=1&apos;\""));
  // A style name in ODF cannot hold a blank, so it is written as its hex code between underscores,
  // _20_; the display name keeps the real blank.
  EXPECT_TRUE(has(styles, "style:name=\"Church_20_Slavonic\" style:display-name=\"Church Slavonic\""));
  EXPECT_TRUE(has(styles,
                  "style:font-name=\"Triodion:ss01=1\" fo:font-size=\"14pt\" fo:language=\"cu\" "
                  "fo:country=\"RU\" fo:hyphenate=\"true\""))
      << styles;
  // The chosen font must replace the default everywhere in the styles, not just be added beside
  // it.
  EXPECT_FALSE(has(styles, "Ponomar"));
  EXPECT_TRUE(has(member(unicode::to_odt(rubric_text()), "styles.xml"), "style:name=\"Ponomar:ss01=1\""))
      << "Ponomar is the default";
}

TEST(OdtExport, ColoursAndStylesAreCharacterStyles) {
  const std::string odt = unicode::to_odt(rubric_text());
  const std::string styles = member(odt, "styles.xml");
  EXPECT_TRUE(has(styles,
                  "<style:style style:name=\"Rubric\" style:display-name=\"Rubric\" style:family=\"text\">"
                  "<style:text-properties fo:color=\"#cc0803\"/>"))
      << styles;
  // Cinnabar has the named style Rubric; another colour gets a style named after its hex value,
  // here 0, 0, 200 as 0000c8.
  EXPECT_TRUE(has(styles, "style:name=\"Colour_20_0000c8\" style:display-name=\"Colour 0000c8\""));
  EXPECT_TRUE(has(styles,
                  "style:name=\"Bold\" style:display-name=\"Bold\" style:family=\"text\">"
                  "<style:text-properties fo:font-weight=\"bold\"/>"));
  EXPECT_EQ(odt_body(odt),
            "<text:p text:style-name=\"Church_20_Slavonic\"><text:span text:style-name=\"Rubric\">"
            "Ѱа\u0301лом</text:span> а</text:p>\n"
            "<text:p text:style-name=\"Church_20_Slavonic\">Блж\u0483енъ<text:span "
            "text:style-name=\"Colour_20_0000c8\"> мꙋжъ</text:span> <text:span text:style-name=\"Bold\">"
            "и\u0486же</text:span></text:p>\n");
}

TEST(OdtExport, BlanksTabsAndMarkupCharactersKept) {
  WorkingText t;
  const FormatId f = format(t, "Times New Roman");
  // ODF readers collapse runs of blanks, so those that would be lost become text:s elements: both
  // at the start of the paragraph, but only the second of the two between a and b. The first line
  // end closes this paragraph, the second makes an empty one, and nothing is added after it.
  add(t, "  a  b\tc <&> \"d\"\r\n\r\n", f);
  EXPECT_EQ(odt_body(unicode::to_odt(t)),
            "<text:p text:style-name=\"Church_20_Slavonic\"><text:s/><text:s/>a <text:s/>b<text:tab/>c "
            "&lt;&amp;&gt; &quot;d&quot;</text:p>\n"
            "<text:p text:style-name=\"Church_20_Slavonic\"></text:p>\n");
  EXPECT_EQ(odt_body(unicode::to_odt(WorkingText{})), "");
}

TEST(OdtExport, DropCapTakesTheLetterWithItsMarks) {
  WorkingText t;
  const FormatId plain = format(t, "Irmologion");
  add(t, "первый\r\n", plain);
  add(t, "И", format(t, "Irmologion BrthAcute"));  // И҆́ : three UTF-16 units
  add(t, "же\r\n", plain);
  add(t, "u", format(t, "Irmologion Breathing"));  // Оу҆ : the digraph with its breathing
  add(t, "бо\r\n", plain);
  add(t, "«Ни»\r\n", plain);
  struct Case {
    int paragraph;
    const char* length;  // the drop cap's length, or nullptr for none
  };
  // Paragraphs count from 1. The length takes in the marks on the letter: И with breathing and
  // acute is 3, the digraph with its breathing also 3. There is no drop cap for paragraph 4, which
  // opens with a quotation mark, for 5, which is past the end, or for 0.
  const Case cases[] = {{1, "1"}, {2, "3"}, {3, "3"}, {4, nullptr}, {5, nullptr}, {0, nullptr}};
  for (const Case& c : cases) {
    const std::string content = member(unicode::to_odt(t, {.drop_cap_paragraph = c.paragraph}), "content.xml");
    // Without a drop cap the paragraph style made for it must not be written at all.
    if (!c.length) {
      EXPECT_FALSE(has(content, "drop-cap")) << c.paragraph;
      EXPECT_FALSE(has(content, "\"P1\"")) << c.paragraph;
      continue;
    }
    EXPECT_TRUE(has(content, std::string("<style:drop-cap style:length=\"") + c.length + "\" style:lines=\"2\""))
        << c.paragraph << content;
    // Only the chosen paragraph has the style.
    std::size_t n = 0;
    for (auto i = content.find("text:style-name=\"P1\""); i != std::string::npos;
         i = content.find("text:style-name=\"P1\"", i + 1))
      ++n;
    EXPECT_EQ(n, 1u) << c.paragraph;
  }
}

TEST(TexExport, DocumentLoadsChurchSlavonicAndTheFont) {
  const std::string tex = unicode::to_tex(rubric_text(), {.font = "Monomakh"});
  for (const char* line :
       {"\\documentclass", "\\usepackage{polyglossia}\n", "\\setmainlanguage{churchslavonic}\n",
        "\\usepackage{churchslavonic}\n",
        "\\newfontfamily\\churchslavonicfont[Script=Cyrillic,HyphenChar=_]{Monomakh}\n", "\\begin{document}\n"})
    EXPECT_TRUE(has(tex, line)) << line;
  EXPECT_TRUE(tex.ends_with("\\end{document}\n"));
  // The loop above only proves that the lines are there. Their order matters as well, since
  // \setmainlanguage is defined by polyglossia.
  EXPECT_TRUE(tex.find("\\usepackage{polyglossia}") < tex.find("\\setmainlanguage{churchslavonic}"));
}

TEST(TexExport, BodyHasParagraphsApartAndTheLooks) {
  WorkingText t = rubric_text();
  // The first line end closes the sample's last paragraph and the second makes an empty one. TeX
  // would merge bare empty lines into one paragraph break, so the empty paragraph is held open by
  // \mbox{}, without the italic and underline that its line end carries.
  add(t, "\r\n\r\nпосле", format(t, "Irmologion", {}, false, true, true));
  const std::string body = unicode::to_tex(t, {.tex_form = unicode::TexForm::Body});
  EXPECT_EQ(body,
            "\\cuKinovar{Ѱа\u0301лом} а\n"
            "\n"
            "Блж\u0483енъ\\textcolor[HTML]{0000c8}{ мꙋжъ} \\textbf{и\u0486же}\n"
            "\n"
            "\\mbox{}\n"
            "\n"
            "\\textit{\\uline{после}}\n");
  EXPECT_FALSE(has(body, "\\documentclass"));
  // Document is the default form, and it must hold the body unchanged.
  EXPECT_TRUE(has(unicode::to_tex(t), body)) << "the document holds the same body";
}

TEST(TexExport, SpecialCharactersAreEscaped) {
  // The long commands end in an empty group, or the letter after them would be read as part of the
  // command's name. A tab becomes a plain blank here, while ODF keeps it as an element.
  const std::pair<const char*, const char*> cases[] = {
      {"a\\b", "a\\textbackslash{}b"},
      {"{x}", "\\{x\\}"},
      {"$5", "\\$5"},
      {"a&b", "a\\&b"},
      {"#1", "\\#1"},
      {"50%", "50\\%"},
      {"a_b", "a\\_b"},
      {"a^b", "a\\textasciicircum{}b"},
      {"a~b", "a\\textasciitilde{}b"},
      {"a\tb", "a b"},
  };
  for (const auto& [in, want] : cases) {
    WorkingText t;
    add(t, in, format(t, "Times New Roman"));
    EXPECT_EQ(unicode::to_tex(t, {.tex_form = unicode::TexForm::Body}), std::string(want) + "\n") << in;
  }
}

TEST(TexExport, RedsAreKinovarOtherColoursAreNot) {
  // 128, 64, 64 still counts as red, but 127, 0, 0 does not, even with no green or blue at all;
  // 255, 200, 0 fails by its green. Black set as a colour is written out, unlike text with no
  // colour.
  const std::pair<Rgb, const char*> cases[] = {
      {unicode::kCinnabar, "\\cuKinovar{x}"},
      {Rgb{255, 0, 0}, "\\cuKinovar{x}"},
      {Rgb{128, 64, 64}, "\\cuKinovar{x}"},
      {Rgb{127, 0, 0}, "\\textcolor[HTML]{7f0000}{x}"},
      {Rgb{255, 200, 0}, "\\textcolor[HTML]{ffc800}{x}"},
      {Rgb{0, 0, 0}, "\\textcolor[HTML]{000000}{x}"},
  };
  for (const auto& [colour, want] : cases) {
    WorkingText t;
    add(t, "x", format(t, "Times New Roman", colour));
    EXPECT_EQ(unicode::to_tex(t, {.tex_form = unicode::TexForm::Body}), std::string(want) + "\n")
        << int(colour.r) << "," << int(colour.g) << "," << int(colour.b);
  }
}

TEST(TexExport, DropCapInItsColour) {
  WorkingText t;
  add(t, "И", format(t, "Irmologion BrthAcute", unicode::kCinnabar));
  add(t, "же", format(t, "Irmologion", unicode::kCinnabar));
  add(t, " бо\r\nвторой", format(t, "Irmologion"));
  // The drop cap takes the letter with both its marks and carries the colour inside its own
  // braces, so the red word is split in two groups. With the drop cap on paragraph 2 the same word
  // stays in one group, and the uncoloured в needs no colour command.
  EXPECT_EQ(unicode::to_tex(t, {.drop_cap_paragraph = 1, .tex_form = unicode::TexForm::Body}),
            "\\cuLettrine{\\cuKinovar{И\u0486\u0301}}\\cuKinovar{же} бо\n\nвторой\n");
  EXPECT_EQ(unicode::to_tex(t, {.drop_cap_paragraph = 2, .tex_form = unicode::TexForm::Body}),
            "\\cuKinovar{И\u0486\u0301же} бо\n\n\\cuLettrine{в}торой\n");
}

TEST(PageBytes, EachFormatFromOneCall) {
  const WorkingText t = rubric_text();
  // A font other than the default, so a format that lost the options on the way would differ from
  // its exporter.
  const PageOptions o{.font = "Triodion"};
  using F = unicode::PageFormat;
  EXPECT_EQ(unicode::page_bytes(t, F::Text, o, "t"), unicode::to_utf8(t));
  // to_html takes the title and the font as separate arguments; of the four exporters compared
  // here it is the only one given the title.
  EXPECT_EQ(unicode::page_bytes(t, F::Html, o, "t"), unicode::to_html(t, "t", "Triodion"));
  // Two separate calls must give equal bytes, so the archive may not hold anything that changes
  // from call to call, such as the time of writing.
  EXPECT_EQ(unicode::page_bytes(t, F::Odt, o, "t"), unicode::to_odt(t, o));
  EXPECT_EQ(unicode::page_bytes(t, F::Tex, o, "t"), unicode::to_tex(t, o));
}
