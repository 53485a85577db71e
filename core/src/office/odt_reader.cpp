// OpenDocument texts (.odt): the text of content.xml, in the formats its
// styles (automatic ones in content.xml, common ones in styles.xml) give.

#include <cstdlib>
#include <map>

#include "office/office_document_parts.h"
#include "office/office_runs.h"
#include "office/xml_tree.h"
#include "rubrikon/error.h"

namespace rubrikon::office {
namespace {

// Turns the XML parts of an OpenDocument text into a RunText of characters and formats. Styles is
// filled from styles.xml and then content.xml, before BodyReader walks the text. Each paragraph
// starts from its resolved style, and each span lays its own over the properties around it. The
// reader remembers across spans whether a blank came last, so white space collapses over their
// borders. Notes, comments, frames, headers and footers are counted in left_out instead of read.
const char* const TEXT = kOdfText;
const char* const STYLE = kOdfStyle;
const char* const FO = kOdfFo;
const char* const OFFICE = kOdfOffice;

// What a style:text-properties sets.
struct TextProperties {
  std::optional<std::string> face;
  std::optional<int> half_points;
  std::optional<bool> bold, italic, underline;
  // The outer optional says whether the style sets a colour, the inner one whether it could be
  // read. Set but empty clears the colour of the styles beneath.
  std::optional<std::optional<Rgb>> color;

  // Fields unset here leave `under` as it was, so a parent has to be laid before its child.
  void lay_on(TextProperties& under) const {
    if (face) under.face = face;
    if (half_points) under.half_points = half_points;
    if (bold) under.bold = bold;
    if (italic) under.italic = italic;
    if (underline) under.underline = underline;
    if (color) under.color = color;
  }
  CharFormat format() const {
    CharFormat f;
    if (face) f.face = *face;
    if (half_points) f.half_points = *half_points;
    f.bold = bold.value_or(false);
    f.italic = italic.value_or(false);
    f.underline = underline.value_or(false);
    if (color) f.color = *color;
    return f;
  }
};

// "16pt" as half points; other units (%, cm) are left to the style beneath.
std::optional<int> half_points_of(const std::string& size) {
  char* end = nullptr;
  const double pt = std::strtod(size.c_str(), &end);
  // The upper limit equals 3276 half points. Written as a negated range, the test also turns away
  // a NaN, which strtod can return.
  if (end == size.c_str() || std::string_view(end) != "pt" || !(pt > 0 && pt <= 1638)) return std::nullopt;
  // Adding 0.5 rounds to the nearest half point: "10.5pt" gives 21, and "12.3pt" gives 25.1, cut
  // to 25.
  return static_cast<int>(pt * 2 + 0.5);
}

// Takes "#" and six hex digits. Each cast keeps the low byte of the shifted number, so "#FF8000"
// gives 255, 128 and 0.
std::optional<Rgb> colour_of(const std::string& v) {
  if (v.size() != 7 || v[0] != '#') return std::nullopt;
  char* end = nullptr;
  const unsigned long x = std::strtoul(v.c_str() + 1, &end, 16);
  if (*end) return std::nullopt;
  return Rgb{static_cast<std::uint8_t>(x >> 16), static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(x)};
}

// A font family as svg:font-family gives it: quoted when it has spaces.
std::string unquoted(std::string family) {
  // Strips one pair of quotes, and just when both ends have the same kind; the size test keeps a
  // lone quote from counting as both ends.
  if (family.size() >= 2 && (family.front() == '\'' || family.front() == '"') && family.back() == family.front())
    family = family.substr(1, family.size() - 2);
  return family;
}

// Keeps styles as they were read and resolves parents when a paragraph or span asks, so a style
// may stand before its parent or in another part.
class Styles {
 public:
  // Font declarations and styles of one part; later parts' names win.
  void read(const xmlNode* root) {
    // The fonts must come before the styles, because text_properties looks a font name up in
    // fonts_ while the style is being read.
    if (const xmlNode* decls = child(root, OFFICE, "font-face-decls"))
      for_each_element(decls, [&](const xmlNode* f) {
        if (!is(f, STYLE, "font-face")) return;
        const auto name = attribute(f, STYLE, "name");
        const auto family = attribute(f, kOdfSvg, "font-family");
        // A declaration without a family makes the name serve as the face.
        if (name) fonts_[*name] = family ? unquoted(*family) : *name;
      });
    // Automatic styles are read after the common ones, so on an equal key the automatic style
    // replaces the common one.
    for (const char* holder : {"styles", "automatic-styles"})
      for_each_element(child(root, OFFICE, holder), [&](const xmlNode* s) {
        const bool named = is(s, STYLE, "style");
        if (!named && !is(s, STYLE, "default-style")) return;
        const std::string family = attribute(s, STYLE, "family").value_or("");
        if (family != "paragraph" && family != "text") return;
        Style style;
        style.parent = attribute(s, STYLE, "parent-style-name").value_or("");
        style.props = text_properties(child(s, STYLE, "text-properties"));
        if (named) {
          // The family is part of the key, so a paragraph style and a text style may share a name.
          // A later style replaces an earlier one whole; their properties are not merged.
          if (const auto name = attribute(s, STYLE, "name")) styles_[family + ':' + *name] = style;
        } else if (family == "paragraph") {
          // Laid beneath each paragraph style. A later part's default replaces this one whole, and
          // a default for the text family is not used.
          default_paragraph_ = style.props;
        }
      });
  }
  // A name without a style, as for a paragraph that gives none, leaves the default properties
  // alone.
  TextProperties paragraph(const std::string& name) const {
    TextProperties p = default_paragraph_;
    apply("paragraph:" + name, p, 0);
    return p;
  }
  // Starts from what `onto` already holds, so a span changes just what its style or that style's
  // parents set; an unknown name changes nothing.
  void apply_text(const std::string& name, TextProperties& onto) const { apply("text:" + name, onto, 0); }

 private:
  struct Style {
    std::string parent;
    TextProperties props;
  };
  TextProperties text_properties(const xmlNode* tp) const {
    TextProperties p;
    if (!tp) return p;
    if (const auto name = attribute(tp, STYLE, "font-name")) {
      const auto it = fonts_.find(*name);
      // An undeclared font name is taken as the face itself; fo:font-family is looked at when
      // there is no style:font-name.
      p.face = it == fonts_.end() ? *name : it->second;
    } else if (const auto family = attribute(tp, FO, "font-family")) {
      p.face = unquoted(*family);
    }
    if (const auto size = attribute(tp, FO, "font-size")) p.half_points = half_points_of(*size);
    // Weights may be words or numbers: "700" is bold, "400" is not, and "normal" reads as 0 and is
    // not.
    if (const auto w = attribute(tp, FO, "font-weight")) p.bold = *w == "bold" || std::atoi(w->c_str()) >= 600;
    if (const auto s = attribute(tp, FO, "font-style")) p.italic = *s == "italic" || *s == "oblique";
    if (const auto u = attribute(tp, STYLE, "text-underline-style")) p.underline = *u != "none";
    if (const auto c = attribute(tp, FO, "color")) p.color = colour_of(*c);
    return p;
  }
  void apply(const std::string& key, TextProperties& onto, int depth) const {
    const auto it = styles_.find(key);
    if (it == styles_.end() || depth > 20) return;  // a loop of parents ends here
    // The parent belongs to the same family, so the key's prefix up to the colon is reused:
    // "text:A" with parent "B" looks up "text:B". The parent is laid first, so the child's
    // settings win.
    if (!it->second.parent.empty()) apply(key.substr(0, key.find(':') + 1) + it->second.parent, onto, depth + 1);
    it->second.props.lay_on(onto);
  }
  std::map<std::string, std::string> fonts_;
  std::map<std::string, Style> styles_;
  TextProperties default_paragraph_;
};

class BodyReader {
 public:
  // Keeps references, so the styles and the RunText must outlive the reader.
  BodyReader(const Styles& styles, RunText& out) : styles_(styles), out_(out) {}

  void block(const xmlNode* n) {
    for_each_element(n, [&](const xmlNode* c) {
      if (is(c, TEXT, "p") || is(c, TEXT, "h")) {
        paragraph(c);
      } else if (is(c, kOdfDraw, "frame")) {
        // A frame is counted once and not entered, so text inside it is left out as well.
        ++out_.left_out.pictures;
      } else if (is(c, TEXT, "tracked-changes") || is(c, TEXT, "sequence-decls") || is(c, TEXT, "variable-decls") ||
                 is(c, TEXT, "user-field-decls") || is(c, OFFICE, "forms") || is(c, TEXT, "index-title-template")) {
        // declarations and deleted text: none of the document's reading
      } else {
        // lists, list items, tables and their rows and cells, sections, indexes
        block(c);
      }
    });
  }

 private:
  void paragraph(const xmlNode* p) {
    const TextProperties props = styles_.paragraph(attribute(p, TEXT, "style-name").value_or(""));
    paragraph_end_ = props.format();
    // Reset for each paragraph, or a blank ending the last one would decide how this one starts.
    space_before_ = true;  // white space at the start of a paragraph is dropped
    inline_content(p, props);
    out_.paragraph_end(paragraph_end_);
  }

  // Goes through nodes and not just elements, because in ODF the text stands directly between the
  // child elements.
  void inline_content(const xmlNode* n, const TextProperties& props) {
    for (const xmlNode* c = n->children; c; c = c->next) {
      if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
        text(node_text(c), props);
      } else if (c->type != XML_ELEMENT_NODE) {
        continue;
      } else if (is(c, TEXT, "span")) {
        // The span works on a copy, so text after it has the outer properties again; nested spans
        // add up.
        TextProperties inner = props;
        styles_.apply_text(attribute(c, TEXT, "style-name").value_or(""), inner);
        inline_content(c, inner);
      } else if (is(c, TEXT, "s")) {
        const int count = std::atoi(attribute(c, TEXT, "c").value_or("1").c_str());
        // A missing count means one space. The clamp makes zero, negative or unreadable counts one
        // space too, and keeps a huge count from asking for that much memory.
        out_.add(std::u32string(static_cast<std::size_t>(std::clamp(count, 1, 10000)), U' '), props.format());
        // These spaces are explicit, so a blank in the markup after them is kept and not collapsed
        // into them.
        space_before_ = false;
      } else if (is(c, TEXT, "tab")) {
        out_.add(U'\t', props.format());
        space_before_ = false;
      } else if (is(c, TEXT, "line-break")) {
        out_.line_end(props.format());
        space_before_ = true;
      } else if (is(c, TEXT, "note")) {
        // Counted without being entered, so the note's text does not run into the sentence that
        // refers to it. A note without a class counts as a footnote.
        ++(attribute(c, TEXT, "note-class").value_or("footnote") == "endnote" ? out_.left_out.endnotes
                                                                              : out_.left_out.footnotes);
      } else if (is(c, OFFICE, "annotation")) {
        ++out_.left_out.comments;
      } else if (is(c, kOdfDraw, "frame")) {
        ++out_.left_out.pictures;
      } else if (is(c, OFFICE, "annotation-end") || is(c, TEXT, "soft-page-break") || is(c, TEXT, "tracked-changes") ||
                 is(c, TEXT, "change") || is(c, TEXT, "change-start") || is(c, TEXT, "change-end")) {
        // marks with no text of their own
      } else {
        // Unknown elements are entered, so one whose text must stay out has to be named in a
        // branch above.
        inline_content(c, props);  // links, fields, ruby, meta: their text
      }
    }
  }

  // ODF's white space: tabs and line ends in the markup are blanks, and a
  // blank after a blank (or at the paragraph's start) is none.
  void text(std::string_view utf8, const TextProperties& props) {
    std::string kept;
    for (char ch : utf8) {
      const bool blank = ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
      // With "a \n b" the first blank is kept as a space and the next two are dropped, giving "a
      // b".
      if (blank && space_before_) continue;
      kept.push_back(blank ? ' ' : ch);
      space_before_ = blank;
    }
    if (!kept.empty()) out_.add_utf8(kept, props.format());
  }

  const Styles& styles_;
  RunText& out_;
  bool space_before_ = true;
  CharFormat paragraph_end_;
};

}  // namespace

RunText read_odt_runs(const Parts& parts, const std::string& file) {
  // Checked before any parsing: encrypted content is not readable XML and would otherwise be
  // reported as damage.
  if (const std::string* manifest = parts.find("META-INF/manifest.xml"))
    if (manifest->find("encryption-data") != std::string::npos)
      throw Error("encrypted document", file, 0, "open it in a word processor and save it without a password");
  const std::string* content = parts.find("content.xml");
  if (!content) throw Error("damaged document", file, 0, "an OpenDocument text without content.xml");
  Styles styles;
  if (const std::string* s = parts.find("styles.xml")) styles.read(XmlTree(*s, file, "styles.xml").root());
  const XmlTree tree(*content, file, "content.xml");
  // Read after styles.xml so that the names in content.xml win; parents in styles.xml are found
  // because both fill the same maps.
  styles.read(tree.root());
  const xmlNode* body = child(tree.root(), OFFICE, "body");
  // Other kinds of OpenDocument file hold a different element in the body, a spreadsheet for
  // example, and are refused below.
  const xmlNode* text = child(body, OFFICE, "text");
  if (!is(tree.root(), OFFICE, "document-content") || !text)
    throw Error("damaged document", file, 0, "content.xml holds no text document");
  RunText out;
  BodyReader(styles, out).block(text);
  if (const std::string* s = parts.find("styles.xml")) {
    // Headers and footers live in the master pages of styles.xml.
    const XmlTree st(*s, file, "styles.xml");
    // Counts the header and footer elements of the master pages, not the printed pages that show
    // them; left-page variants count separately.
    for_each_element(child(st.root(), OFFICE, "master-styles"), [&](const xmlNode* page) {
      for_each_element(page, [&](const xmlNode* part) {
        if (is(part, STYLE, "header") || is(part, STYLE, "header-left")) ++out.left_out.headers;
        if (is(part, STYLE, "footer") || is(part, STYLE, "footer-left")) ++out.left_out.footers;
      });
    });
  }
  return out;
}

}  // namespace rubrikon::office
