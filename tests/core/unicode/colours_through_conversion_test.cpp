// Colours through a whole conversion and into every output. A typed text
// with rubric red on some words and another colour of a loaded RTF on others
// goes through every automatic stage with the shipped database (the context
// stage on); each stage rewrites the coloured words in its own way (a titla
// and its superscript letter, a hard sign added at the end, digits become a
// numeral, letters become ѕ, і, ѿ, ꙋ, ѣ, accents and breathings set by
// face). Every character of a converted word keeps its word's colour, no
// colour spills onto the words beside it, and the RTF, the ODF text
// document, the XeLaTeX document and the web page each paint the same words.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/support/fixtures.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/conversion.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/pass_context.h"
#include "rubrikon/unicode/church_slavonic.h"
#include "rubrikon/unicode/html_export.h"
#include "rubrikon/unicode/page_export.h"
#include "rubrikon/zip_archive.h"

using namespace rubrikon;
using rubrikon::test::TempDir;

namespace {

constexpr Rgb kLoadedBlue{0, 0, 200};

// The words typed, each with its colour: 'r' the rubric red, 'b' the loaded
// blue, '-' none. Coloured words never stand side by side, so a colour that
// runs over its word's end shows.
struct TypedWord {
  const char* word;
  char colour;
};
const TypedWord kWords[] = {
    {"Господи", 'r'},  // a titla holding a superscript letter: Гдⷭ҇и
    {"не", '-'},       //
    {"муж", 'b'},      // ꙋ, and a hard sign added after the last letter
    {"иже", '-'},      //
    {"12", 'r'},       // digits become a numeral under a titla
    {"на", '-'},       //
    {"звезда", 'b'},   // ѕ and ѣ
    {"совет", '-'},    // ѣ, a hard sign beside a coloured word
    {"от", 'r'},       // ѿ
    {"и", '-'},        //
    {"Иоанн", 'b'},    // a breathing, і before a vowel, a hard sign
    {"блаженный", 'r'}, {"аминь", '-'},
};

// One letter a character: the colour of its format ('?' for one not in the
// fixture); a line end '/'.
std::string colours(const WorkingText& t) {
  std::string s;
  for (int p = 1; p <= t.length(); ++p) {
    const auto& c = t.format_at(p).color;
    if (t.unicode_at(p) == U'\r' || t.unicode_at(p) == U'\n')
      s += '/';
    else
      s += !c ? '-' : *c == unicode::kCinnabar ? 'r' : *c == kLoadedBlue ? 'b' : '?';
  }
  return s;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

std::string odt_member(const std::string& odt, const std::string& name) {
  for (const auto& m : zip::read_archive(odt, "out.odt"))
    if (m.name == name) return m.data;
  return "<no " + name + ">";
}

}  // namespace

TEST(ColoursThroughConversion, EveryStageAndEveryOutputKeepTheWordsColours) {
  TempDir db;
  const std::filesystem::path shipped = std::filesystem::path(RUBRIKON_SOURCE_DIR) / "data" / "base";
  for (const auto& entry : std::filesystem::directory_iterator(shipped))
    std::filesystem::copy_file(entry.path(), db.file(entry.path().filename().string()));

  WorkingText text;
  for (const TypedWord& w : kWords) {
    CharFormat f;
    f.face = "Times New Roman";
    if (text.length() > 0) text.append_bytes(" ", text.formats().intern(f));
    if (w.colour == 'r') f.color = unicode::kCinnabar;
    if (w.colour == 'b') f.color = kLoadedBlue;
    text.append_bytes(cp1251::from_utf8(w.word), text.formats().intern(f));
  }
  const std::string typed = cp1251::to_utf8(text.text());

  Settings settings;
  settings.context_stage = true;
  PassContext ctx = test::context_for(db);
  ctx.settings = &settings;
  bases::TitleList list;
  bases::slova_init(db.database(), list);
  convert_automatic(text, ctx, list);

  // The stages did rewrite the coloured words: the Unicode text differs from
  // the typed one in each of them.
  const std::string cu = unicode::to_utf8(text);
  const std::vector<std::string> cu_words = split(cu.substr(0, cu.find('\r')), ' ');
  ASSERT_EQ(cu_words.size(), std::size(kWords)) << cu;
  for (std::size_t k = 0; k < std::size(kWords); ++k) {
    if (kWords[k].colour != '-') {
      EXPECT_NE(cu_words[k], kWords[k].word) << "no stage changed " << kWords[k].word;
    }
  }

  // In the working text: each word's characters in its colour, the blanks in none.
  std::string want;
  const std::vector<std::string> page_words = split(text.text(), ' ');
  ASSERT_EQ(page_words.size(), std::size(kWords)) << cp1251::to_utf8(text.text()) << " typed as " << typed;
  for (std::size_t k = 0; k < std::size(kWords); ++k) {
    if (k > 0) want += '-';
    want += std::string(page_words[k].size(), kWords[k].colour);
  }
  ASSERT_EQ(colours(text), want) << cp1251::to_utf8(text.text());

  // The RTF: read back, every character in the colour it was written in.
  const WorkingText rtf = read_rtf(write_rtf(text), "out.rtf");
  EXPECT_EQ(colours(rtf).substr(0, want.size()), want);

  // The pages: each coloured word whole in its colour's markup, the words
  // without colour outside any.
  const std::string odt = unicode::to_odt(text);
  const std::string content = odt_member(odt, "content.xml");
  const std::string tex = unicode::to_tex(text, {.tex_form = unicode::TexForm::Body});
  const std::string html = unicode::to_html(text, "out");
  // The ODF character style of the loaded blue, and that it is blue.
  const std::string blue_style = "Colour_20_0000c8";
  const std::string styles = odt_member(odt, "styles.xml");
  const std::size_t style_at = styles.find("<style:style style:name=\"" + blue_style + "\"");
  ASSERT_NE(style_at, std::string::npos) << styles;
  EXPECT_EQ(styles.find("fo:color=\"#0000c8\"", style_at), styles.find("fo:color=", style_at)) << styles;
  for (std::size_t k = 0; k < std::size(kWords); ++k) {
    const std::string& w = cu_words[k];
    SCOPED_TRACE(kWords[k].word);
    switch (kWords[k].colour) {
      case 'r':
        EXPECT_NE(content.find("<text:span text:style-name=\"Rubric\">" + w + "</text:span>"), std::string::npos)
            << content;
        EXPECT_NE(tex.find("\\cuKinovar{" + w + "}"), std::string::npos) << tex;
        EXPECT_NE(html.find("<span style=\"color:#cc0803;\">" + w + "</span>"), std::string::npos) << html;
        break;
      case 'b':
        EXPECT_NE(content.find("<text:span text:style-name=\"" + blue_style + "\">" + w + "</text:span>"),
                  std::string::npos)
            << content;
        EXPECT_NE(tex.find("\\textcolor[HTML]{0000c8}{" + w + "}"), std::string::npos) << tex;
        EXPECT_NE(html.find("<span style=\"color:#0000c8;\">" + w + "</span>"), std::string::npos) << html;
        break;
      default:
        // Between two blanks (or at an end), outside any markup.
        EXPECT_NE(tex.find((k == 0 ? "" : " ") + w + (k + 1 == std::size(kWords) ? "" : " ")), std::string::npos)
            << tex;
        EXPECT_EQ(tex.find("{" + w + "}"), std::string::npos) << tex;
        EXPECT_EQ(content.find("\">" + w + "</text:span>"), std::string::npos) << content;
        EXPECT_EQ(html.find("\">" + w + "</span>"), std::string::npos) << html;
    }
  }
}
