/*
 * Turns a WorkingText into the bytes of a page file: plain text, HTML, an ODF text archive or TeX.
 * Plain text and HTML are handed on to other functions; for ODF and TeX the text is first reduced
 * to paragraphs of spans, each span holding characters of one colour, weight, slant and underline.
 * The ODF writer derives a character style's name from the look itself, so content.xml and
 * styles.xml agree without a shared table. The TeX writer wraps each span in commands. Both find
 * the drop cap through one function.
 */
#include "rubrikon/unicode/page_export.h"

#include <map>
#include <optional>
#include <vector>

#include "markup.h"
#include "rubrikon/unicode/church_slavonic.h"
#include "rubrikon/unicode/html_export.h"
#include "rubrikon/zip_archive.h"

namespace rubrikon::unicode {
namespace {

// What a page shows of a format besides its letters.
struct Look {
  std::optional<Rgb> color;
  bool bold = false, italic = false, underline = false;
  // A plain span is written without a style of its own and takes everything from its paragraph.
  bool plain() const { return !color && !bold && !italic && !underline; }
  // Whether there is a colour comes first in the key, so that no colour and black, both 0, 0, 0
  // after it, stay different looks. Equality and order use the same key and so cannot disagree,
  // which the map in to_odt relies on.
  auto key() const {
    return std::tuple(color.has_value(), color ? color->r : 0, color ? color->g : 0, color ? color->b : 0, bold, italic,
                      underline);
  }
  friend bool operator==(const Look& a, const Look& b) { return a.key() == b.key(); }
  friend bool operator<(const Look& a, const Look& b) { return a.key() < b.key(); }
};

// The values are matched to the fields of Look by position, so the two orders must change
// together. Face and size are dropped here.
Look look_of(const CharFormat& f) { return {f.color, f.bold, f.italic, f.underline}; }

struct Span {
  Look look;
  std::string utf8;
};

struct PagePara {
  std::vector<Span> spans;  // neighbours of one look merged: faces differ far more often
  std::string utf8() const {
    std::string s;
    for (const Span& sp : spans) s += sp.utf8;
    return s;
  }
};

// Gives one entry for each paragraph, an empty one included (it has no spans), so that an index
// into the result is still the paragraph's number less one, as the drop cap option needs.
std::vector<PagePara> page_paragraphs(const WorkingText& text) {
  std::vector<PagePara> out;
  for (const Paragraph& para : paragraphs(text)) {
    PagePara p;
    for (const Run& run : para.runs) {
      const Look look = look_of(text.formats().get(run.format));
      // A new span starts only where the look changes: two runs that differ in face alone end up
      // in one span.
      if (p.spans.empty() || !(p.spans.back().look == look)) p.spans.push_back({look, {}});
      p.spans.back().utf8 += run.utf8;
    }
    out.push_back(std::move(p));
  }
  return out;
}

// The size most of the text's characters have, in points (half points / 2),
// as a decimal string ("14", "10.5"); 12 for an empty text.
std::string body_size(const WorkingText& text) {
  std::map<int, long long> chars;
  // Counts characters, not runs, so one long run outweighs many short ones.
  text.for_each_run([&](int, int count, FormatId id) { chars[text.formats().get(id).half_points] += count; });
  int best = 24;
  long long most = -1;
  // The map runs from small to large and only a greater count replaces the best, so the smaller
  // size wins a tie. Sizes of zero or less are passed over; if nothing is left, 24 half points
  // stand.
  for (const auto& [size, n] : chars)
    if (n > most && size > 0) best = size, most = n;
  // Whole-number halving drops the odd half point, which the suffix puts back: 21 gives "10" and
  // ".5".
  return std::to_string(best / 2) + (best % 2 ? ".5" : "");
}

// The drop cap's letter of paragraph `index` (from 0), split off its first
// span; empty when it has none.
std::string_view drop_cap_of(const std::vector<PagePara>& paras, const PageOptions& options, std::size_t index) {
  // The option counts paragraphs from 1, and anything below 1 means no drop cap. The index must be
  // below paras.size(), as it is used unchecked on the next line.
  if (options.drop_cap_paragraph < 1 || index + 1 != static_cast<std::size_t>(options.drop_cap_paragraph)) return {};
  const PagePara& p = paras[index];
  if (p.spans.empty()) return {};
  // Only the first span is searched, so a mark that has another look than its letter stays outside
  // the drop cap. The result is a view into paras and must not outlive it.
  return markup::first_letter(p.spans.front().utf8);
}

// --- ODF -----------------------------------------------------------------------

constexpr std::string_view kOfficeNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " office:version=\"1.3\"";

// Defined in styles.xml and named by the paragraphs of content.xml, so both take it from here. The
// _20_ stands for the blank of the display name, as in char_style.
constexpr std::string_view kParagraphStyle = "Church_20_Slavonic";

// The font as LibreOffice names a font with features: the family, a colon,
// the features. ss01 draws the hyphen as the Church Slavonic hyphen.
std::string odf_font(const PageOptions& o) { return o.font + ":ss01=1"; }

// Goes into both content.xml and styles.xml. The name carries a colon and an equals sign from the
// feature suffix; the escaped single quotes around the family keep them part of one name.
std::string font_face_decls(const PageOptions& o) {
  std::string s = "<office:font-face-decls><style:font-face style:name=\"";
  markup::append_xml_escaped(s, odf_font(o));
  s += "\" svg:font-family=\"&apos;";
  markup::append_xml_escaped(s, odf_font(o));
  s += "&apos;\" style:font-pitch=\"variable\"/></office:font-face-decls>\n";
  return s;
}

// The character style of a look: its name and its display name.
struct CharStyle {
  std::string name, display;
};

// The parts are added in a fixed order, so equal looks always give equal names: bold in kCinnabar
// becomes "Rubric Bold" and is named "Rubric_20_Bold". A plain look would give an empty name; the
// callers leave such looks out.
CharStyle char_style(const Look& look) {
  std::string display;
  auto add = [&](std::string_view part) {
    if (!display.empty()) display += ' ';
    display += part;
  };
  if (look.color) {
    // Only this exact colour is called Rubric. Another red keeps its hex digits in the name, so
    // two different colours never share a style.
    if (*look.color == kCinnabar)
      add("Rubric");
    else
      add("Colour " + markup::hex(*look.color));
  }
  if (look.bold) add("Bold");
  if (look.italic) add("Italic");
  if (look.underline) add("Underline");
  std::string name;
  for (char c : display) name += c == ' ' ? std::string("_20_") : std::string(1, c);
  return {name, display};
}

std::string text_properties(const Look& look) {
  std::string s = "<style:text-properties";
  if (look.color) s += " fo:color=\"#" + markup::hex(*look.color) + "\"";
  if (look.bold) s += " fo:font-weight=\"bold\"";
  if (look.italic) s += " fo:font-style=\"italic\"";
  if (look.underline)
    s += " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\""
         " style:text-underline-color=\"font-color\"";
  return s + "/>";
}

// Expects each look that is not plain once: a repeated one would define the same style name twice,
// and one left out would leave spans in content.xml naming a style that does not exist.
std::string odf_styles(const WorkingText& text, const PageOptions& o, const std::vector<Look>& looks) {
  std::string font;
  markup::append_xml_escaped(font, odf_font(o));
  const std::string lang = " fo:language=\"cu\" fo:country=\"RU\"";
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles";
  s += kOfficeNamespaces;
  s += ">\n";
  s += font_face_decls(o);
  s += "<office:styles>\n";
  s += "<style:default-style style:family=\"paragraph\"><style:text-properties style:font-name=\"" + font + "\"" +
       lang + "/></style:default-style>\n";
  s += "<style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\"/>\n";
  // The text's commonest size is set once, here. Spans carry no size, so characters of another
  // size come out in this one.
  s += "<style:style style:name=\"";
  s += kParagraphStyle;
  s += "\" style:display-name=\"Church Slavonic\" style:family=\"paragraph\""
       " style:parent-style-name=\"Standard\" style:class=\"text\">"
       "<style:paragraph-properties fo:margin-top=\"0cm\" fo:margin-bottom=\"0.2cm\""
       " fo:text-align=\"justify\" fo:hyphenation-ladder-count=\"no-limit\"/>"
       "<style:text-properties style:font-name=\"" +
       font + "\" fo:font-size=\"" + body_size(text) + "pt\"" + lang +
       " fo:hyphenate=\"true\" fo:hyphenation-remain-char-count=\"2\""
       " fo:hyphenation-push-char-count=\"2\"/></style:style>\n";
  // The names need no escaping, being built from fixed words, hex digits and _20_.
  for (const Look& look : looks) {
    const CharStyle cs = char_style(look);
    s += "<style:style style:name=\"" + cs.name + "\" style:display-name=\"" + cs.display +
         "\" style:family=\"text\">" + text_properties(look) + "</style:style>\n";
  }
  // The master page and its layout are tied together by the name pm1. The layout is A4 upright
  // with margins of 2 cm.
  s += "</office:styles>\n"
       "<office:automatic-styles><style:page-layout style:name=\"pm1\"><style:page-layout-properties"
       " fo:page-width=\"21cm\" fo:page-height=\"29.7cm\" style:print-orientation=\"portrait\""
       " fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\" fo:margin-left=\"2cm\" fo:margin-right=\"2cm\"/>"
       "</style:page-layout></office:automatic-styles>\n"
       "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>"
       "</office:master-styles>\n</office:document-styles>\n";
  return s;
}

// Text in a paragraph: a blank after a blank (or first in the paragraph) is
// <text:s/>, since ODF runs of blanks collapse as XML's do; a tab <text:tab/>.
void append_odf_text(std::string& out, std::string_view utf8, bool& after_blank) {
  std::size_t plain = 0;  // start of the stretch not yet written
  // Writes the pending stretch but does not move its start; each caller then sets plain past the
  // character it replaced. Cuts fall only at blanks and tabs, so no multi-byte character is split.
  auto flush = [&](std::size_t end) { markup::append_xml_escaped(out, utf8.substr(plain, end - plain)); };
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    // In "a", two blanks, "b", the first blank stays in the plain stretch. The second flushes "a"
    // with that blank and becomes an element, and the last flush writes "b".
    if (c == ' ' && after_blank) {
      flush(i);
      out += "<text:s/>";
      plain = i + 1;
    } else if (c == '\t') {
      flush(i);
      out += "<text:tab/>";
      plain = i + 1;
    }
    // A tab counts as a blank, so a space right after one is written as an element too. The flag
    // belongs to the caller and carries over to the next span.
    after_blank = c == ' ' || c == '\t';
  }
  flush(utf8.size());
}

std::string odf_content(const std::vector<PagePara>& paras, const PageOptions& o) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content";
  s += kOfficeNamespaces;
  s += ">\n";
  s += font_face_decls(o);
  s += "<office:automatic-styles>";
  // With the option at zero or below, drop falls back to 0, but drop_cap_of then returns nothing
  // and has_drop stays false.
  const std::size_t drop = o.drop_cap_paragraph > 0 ? static_cast<std::size_t>(o.drop_cap_paragraph - 1) : 0;
  // The bounds test must come first, because drop_cap_of indexes paras: an option beyond the last
  // paragraph gives no drop cap.
  const bool has_drop = drop < paras.size() && !drop_cap_of(paras, o, drop).empty();
  if (has_drop) {
    // P1 inherits from the common paragraph style and adds only the drop cap, so the first letter
    // stays in the text itself.
    s += "<style:style style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\"";
    s += kParagraphStyle;
    // The length counts marks as well as the letter: a Cyrillic letter with one combining accent
    // gives 2.
    s += "\"><style:paragraph-properties><style:drop-cap style:length=\"" +
         std::to_string(markup::utf16_length(drop_cap_of(paras, o, drop))) +
         "\" style:lines=\"2\" style:distance=\"0.1cm\"/></style:paragraph-properties></style:style>";
  }
  s += "</office:automatic-styles>\n<office:body>\n<office:text>\n";
  for (std::size_t i = 0; i < paras.size(); ++i) {
    s += "<text:p text:style-name=\"";
    s += has_drop && i == drop ? std::string_view("P1") : kParagraphStyle;
    s += "\">";
    // Starts as true so that a blank opening the paragraph becomes an element. It is declared
    // outside the span loop so that two blanks on either side of a change of look are still seen
    // as a run.
    bool after_blank = true;
    for (const Span& sp : paras[i].spans) {
      if (!sp.look.plain()) s += "<text:span text:style-name=\"" + char_style(sp.look).name + "\">";
      append_odf_text(s, sp.utf8, after_blank);
      if (!sp.look.plain()) s += "</text:span>";
    }
    s += "</text:p>\n";
  }
  s += "</office:text>\n</office:body>\n</office:document-content>\n";
  return s;
}

// Must name the same parts as the archive list in to_odt; a part added there needs an entry here.
// The media type of the root entry repeats the content of the mimetype part.
constexpr std::string_view kManifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\""
    " manifest:version=\"1.3\">\n"
    " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\""
    " manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>\n"
    " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
    " <manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>\n"
    " <manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>\n"
    "</manifest:manifest>\n";

std::string odf_meta() {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta";
  s += kOfficeNamespaces;
  s += "><office:meta><meta:generator>Rubrikon</meta:generator><dc:language>cu-RU</dc:language>"
       "</office:meta></office:document-meta>\n";
  return s;
}

// --- TeX -------------------------------------------------------------------------

void append_tex_escaped(std::string& out, std::string_view utf8) {
  // Works byte by byte: the special characters are ASCII, and no byte of a multi-byte UTF-8
  // character has such a value.
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        // The empty braces end the command; without them a letter after it would be read as part
        // of its name and a blank would be swallowed. The caret and tilde below need them for the
        // same reason.
        out += "\\textbackslash{}";
        break;
      case '{':
        out += "\\{";
        break;
      case '}':
        out += "\\}";
        break;
      case '$':
        out += "\\$";
        break;
      case '&':
        out += "\\&";
        break;
      case '#':
        out += "\\#";
        break;
      case '%':
        out += "\\%";
        break;
      case '_':
        out += "\\_";
        break;
      case '^':
        out += "\\textasciicircum{}";
        break;
      case '~':
        out += "\\textasciitilde{}";
        break;
      case '\t':
        out += ' ';
        break;
      default:
        // The tab has its own case above, so this test needs no exception for it; a line feed is
        // replaced.
        if (b < 0x20 || b == 0x7F) {
          out += "\xEF\xBF\xBD";
        } else if (b == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
          out += "\xEF\xBF\xBD";
          ++i;
        } else {
          out += c;
        }
    }
  }
}

// `utf8` in the commands of its look, innermost first: underline, italic,
// bold, colour.
void append_tex_span(std::string& out, const Look& look, std::string_view utf8) {
  std::string s;
  // Escaping comes before wrapping, since otherwise the braces and backslashes of the commands
  // would be escaped as well. Bold italic text x gives \textbf{\textit{x}}.
  append_tex_escaped(s, utf8);
  if (look.underline) s = "\\uline{" + s + "}";
  if (look.italic) s = "\\textit{" + s + "}";
  if (look.bold) s = "\\textbf{" + s + "}";
  if (look.color) {
    // Here, unlike in the ODF style names, every red that passes the test becomes the one rubric
    // command and its exact shade is not written.
    if (markup::is_rubric_red(*look.color))
      s = "\\cuKinovar{" + s + "}";
    else
      s = "\\textcolor[HTML]{" + markup::hex(*look.color) + "}{" + s + "}";
  }
  out += s;
}

std::string tex_body(const std::vector<PagePara>& paras, const PageOptions& o) {
  std::string s;
  for (std::size_t i = 0; i < paras.size(); ++i) {
    // Each paragraph ends with a line break, and this second one makes the blank line that ends a
    // paragraph in TeX.
    if (i > 0) s += "\n";
    if (paras[i].spans.empty()) {
      s += "\\mbox{}\n";  // an empty line keeps its height
      continue;
    }
    const std::string_view drop = drop_cap_of(paras, o, i);
    for (std::size_t k = 0; k < paras[i].spans.size(); ++k) {
      const Span& sp = paras[i].spans[k];
      std::string_view rest = sp.utf8;
      if (k == 0 && !drop.empty()) {
        s += "\\cuLettrine{";
        // The letter gets its look inside the drop cap command, and the rest of the span gets the
        // same look again below.
        append_tex_span(s, sp.look, drop);
        s += "}";
        // Removes the letter already written, which would otherwise appear twice. The drop cap is
        // a prefix of this span, so its size in bytes is the right amount.
        rest.remove_prefix(drop.size());
      }
      append_tex_span(s, sp.look, rest);
    }
    s += "\n";
  }
  return s;
}

std::string tex_document(const std::vector<PagePara>& paras, const PageOptions& o) {
  std::string s =
      "% Unicode Church Slavonic, written by Rubrikon; typeset with xelatex.\n"
      "\\documentclass[12pt,a4paper]{article}\n"
      "\\usepackage{fontspec}\n"
      "\\usepackage{polyglossia}\n"
      "\\setmainlanguage{churchslavonic}\n"
      "\\usepackage{churchslavonic}\n"
      "\\usepackage{xcolor}\n"
      "\\usepackage[normalem]{ulem}\n"
      "\\usepackage{lettrine}\n"
      "\\newfontfamily\\churchslavonicfont[Script=Cyrillic,HyphenChar=_]{" +
      o.font +
      "}\n"
      "\\setmainfont[Script=Cyrillic,HyphenChar=_]{" +
      o.font +
      "}\n"
      "% A drop cap: the letter with its marks, two lines high.\n"
      "\\providecommand\\cuLettrine[1]{\\lettrine[lines=2]{#1}{}}\n"
      "\\renewcommand\\LettrineTextFont{\\normalfont}\n"
      "\\setlength{\\parindent}{0pt}\n"
      "\\setlength{\\parskip}{0.4em}\n"
      "\\begin{document}\n\n";
  s += tex_body(paras, o);
  s += "\n\\end{document}\n";
  return s;
}

}  // namespace

bool is_page_font_name(std::string_view font) {
  // The limit counts bytes, not letters. Refusing the empty name here also lets the last line look
  // at the first and last character.
  if (font.empty() || font.size() > 100) return false;
  for (const char c : font) {
    const auto b = static_cast<unsigned char>(c);
    // These characters have a meaning in at least one of the formats: a quote would end the CSS
    // string, a brace or backslash would act in TeX, and a colon would start the features in the
    // ODF font name. Bytes above 0x7F pass, so names in other scripts are accepted.
    if (b < 0x20 || b == 0x7F || std::string_view("\"\\{}<>&%#$^~:;,").find(c) != std::string_view::npos) return false;
  }
  return font.front() != ' ' && font.back() != ' ';
}

std::string to_odt(const WorkingText& text, const PageOptions& options) {
  const std::vector<PagePara> paras = page_paragraphs(text);
  std::vector<Look> looks;
  {
    // Serves only as a set: a look is added when first seen, so the styles come in the order the
    // text uses them.
    std::map<Look, bool> seen;
    for (const PagePara& p : paras)
      for (const Span& sp : p.spans)
        if (!sp.look.plain() && seen.emplace(sp.look, true).second) looks.push_back(sp.look);
  }
  // ODF wants the mimetype entry first in the archive and uncompressed, so the order of this list
  // matters.
  return zip::write_archive({
      {"mimetype", "application/vnd.oasis.opendocument.text", true},
      {"content.xml", odf_content(paras, options)},
      {"styles.xml", odf_styles(text, options, looks)},
      {"meta.xml", odf_meta()},
      {"META-INF/manifest.xml", std::string(kManifest)},
  });
}

std::string to_tex(const WorkingText& text, const PageOptions& options) {
  const std::vector<PagePara> paras = page_paragraphs(text);
  return options.tex_form == TexForm::Body ? tex_body(paras, options) : tex_document(paras, options);
}

std::optional<PageFormat> page_format_of(std::string_view path) {
  // The folder part is cut off first, so that a dot in it is not taken for an extension:
  // "a.b/page" has none.
  const auto slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  // A name that only begins with a dot, such as ".html", has no extension either.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string ext(name.substr(dot));
  // Lowers ASCII letters only and so does not depend on the locale: "page.HTML" is HTML.
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (ext == ".txt") return PageFormat::Text;
  if (ext == ".html" || ext == ".htm") return PageFormat::Html;
  if (ext == ".odt") return PageFormat::Odt;
  if (ext == ".tex") return PageFormat::Tex;
  return std::nullopt;
}

// The title reaches only the HTML page, and plain text uses neither title nor options.
std::string page_bytes(const WorkingText& text, PageFormat format, const PageOptions& options, std::string_view title) {
  switch (format) {
    case PageFormat::Text:
      return to_utf8(text);
    case PageFormat::Html:
      return to_html(text, title, options.font);
    case PageFormat::Odt:
      return to_odt(text, options);
    case PageFormat::Tex:
      return to_tex(text, options);
  }
  // Reached only by a value that none of the cases names; the result is then empty.
  return {};
}

}  // namespace rubrikon::unicode
