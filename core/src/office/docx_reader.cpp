// Word documents (.docx): the text of word/document.xml, in the formats its
// styles and runs give.

#include <cstdlib>
#include <map>

#include "office/office_document_parts.h"
#include "office/office_runs.h"
#include "office/xml_tree.h"
#include "rubrikon/error.h"
#include "rubrikon/utf8.h"

namespace rubrikon::office {
namespace {

// Turns the XML parts of a Word document into a RunText of characters and formats. Styles collects
// the defaults and named styles first, and BodyReader then walks the body in document order, from
// blocks to paragraphs to runs, adding text to the RunText it was given. Formats build up in
// layers of RunProperties: defaults, paragraph style, character style, the run's own settings. A
// CharFormat is made from them last, since the face depends on the character. Notes, comments,
// pictures, headers and footers are counted in left_out instead of read.
const char* const W = kWordNs;

// w:b, w:i and their like: on unless w:val says otherwise.
bool toggle_on(const xmlNode* n) {
  const auto v = attribute(n, W, "val");
  return !v || !(*v == "0" || *v == "false" || *v == "off" || *v == "none");
}

// Two hex digits for each channel: "FF8000" gives r 255, g 128, b 0. Another length, or a pair
// that strtol cannot read to its end, gives no colour.
std::optional<Rgb> hex_colour(std::string_view v) {
  if (v.size() != 6) return std::nullopt;
  Rgb c;
  std::uint8_t* parts[] = {&c.r, &c.g, &c.b};
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    const std::string two(v.substr(static_cast<std::size_t>(i) * 2, 2));
    const long x = std::strtol(two.c_str(), &end, 16);
    if (end != two.c_str() + 2) return std::nullopt;
    *parts[i] = static_cast<std::uint8_t>(x);
  }
  return c;
}

// Tells an rPr holding at least one element from one that is empty or just white space; a null
// node counts as empty.
bool has_element(const xmlNode* n) {
  for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return true;
  return false;
}

// What a w:rPr sets; unset fields leave the format they are laid on.
struct RunProperties {
  std::optional<std::string> ascii_face, other_face;
  std::optional<int> half_points;
  std::optional<bool> bold, italic, underline;
  // The outer optional says whether this layer sets the colour, the inner one whether that is a
  // real colour. Set but empty overrides a colour inherited from a lower layer.
  std::optional<std::optional<Rgb>> color;

  void read(const xmlNode* rpr) {
    for_each_element(rpr, [&](const xmlNode* n) {
      if (is(n, W, "rFonts")) {
        const auto ascii = attribute(n, W, "ascii"), hansi = attribute(n, W, "hAnsi");
        if (ascii) ascii_face = *ascii;
        if (hansi) other_face = *hansi;
        // A font named for one side serves the other too, so that a lone attribute does not leave
        // half the letters in an inherited face.
        if (ascii && !hansi) other_face = *ascii;
        if (hansi && !ascii) ascii_face = *hansi;
      } else if (is(n, W, "sz")) {
        if (const auto v = attribute(n, W, "val")) {
          const int hp = std::atoi(v->c_str());
          // The value is in half points, so 3276 is 1638 pt. Zero, a larger size and text that
          // atoi reads as 0 stay unset, and the layer beneath decides.
          if (hp > 0 && hp <= 3276) half_points = hp;
        }
      } else if (is(n, W, "b")) {
        bold = toggle_on(n);
      } else if (is(n, W, "i")) {
        italic = toggle_on(n);
      } else if (is(n, W, "u")) {
        underline = toggle_on(n);
      } else if (is(n, W, "color")) {
        // Both "auto" and an unreadable value store a set but empty colour, which clears an
        // inherited one; without w:val the field stays unset.
        if (const auto v = attribute(n, W, "val")) color = *v == "auto" ? std::nullopt : hex_colour(*v);
      }
    });
  }
  // Copies the fields set here over `under` and leaves its others alone, so layers must be laid
  // from the general to the specific. An unset bold keeps the style's bold, while a bold of false
  // switches it off.
  void lay_on(RunProperties& under) const {
    if (ascii_face) under.ascii_face = ascii_face;
    if (other_face) under.other_face = other_face;
    if (half_points) under.half_points = half_points;
    if (bold) under.bold = bold;
    if (italic) under.italic = italic;
    if (underline) under.underline = underline;
    if (color) under.color = color;
  }
  // The format of character `ch`: Word draws ASCII in the w:ascii face and
  // the rest (Cyrillic among it) in the w:hAnsi face.
  CharFormat format_for(char32_t ch) const {
    CharFormat f;
    const auto& face = ch < 0x80 ? ascii_face : other_face;
    if (face) f.face = *face;
    if (half_points) f.half_points = *half_points;
    f.bold = bold.value_or(false);
    f.italic = italic.value_or(false);
    f.underline = underline.value_or(false);
    if (color) f.color = *color;
    return f;
  }
};

class Styles {
 public:
  explicit Styles(const xmlNode* root) {
    // Without styles.xml the root is null: no style is known, and paragraph() returns properties
    // with nothing set.
    if (!root) return;
    if (const xmlNode* defaults = child(root, W, "docDefaults"))
      if (const xmlNode* rd = child(defaults, W, "rPrDefault")) defaults_.read(child(rd, W, "rPr"));
    for_each_element(root, [&](const xmlNode* s) {
      if (!is(s, W, "style")) return;
      const auto id = attribute(s, W, "styleId");
      if (!id) return;
      // A styleId met twice reads into the same entry: the later settings replace the ones they
      // name and the rest stay.
      Style& style = styles_[*id];
      if (const xmlNode* based = child(s, W, "basedOn")) style.based_on = attribute(based, W, "val").value_or("");
      style.props.read(child(s, W, "rPr"));
      // If several paragraph styles are marked as default, the last one read counts.
      if (attribute(s, W, "type").value_or("") == "paragraph" && toggle_on_default(s)) default_paragraph_ = *id;
    });
  }
  // The properties of a paragraph in style `id` (empty: the default style).
  RunProperties paragraph(const std::string& id) const {
    RunProperties p = defaults_;
    // An id that names no known style adds nothing, so such a paragraph has the document defaults
    // and not the default style.
    apply(id.empty() ? default_paragraph_ : id, p, 0);
    return p;
  }
  // Climbs to the base first and lays the styles on the way back, so a derived style wins over the
  // one it is based on. An id not in the map ends the climb; depths 0 to 20 are laid, 21 styles at
  // the most.
  void apply(const std::string& id, RunProperties& onto, int depth) const {
    const auto it = styles_.find(id);
    if (it == styles_.end() || depth > 20) return;  // a loop of basedOn ends here
    apply(it->second.based_on, onto, depth + 1);
    it->second.props.lay_on(onto);
  }

 private:
  // Unlike toggle_on, a missing attribute means no here: a style is the default just when
  // w:default says so.
  static bool toggle_on_default(const xmlNode* s) {
    const auto d = attribute(s, W, "default");
    return d && (*d == "1" || *d == "true" || *d == "on");
  }
  struct Style {
    std::string based_on;
    RunProperties props;
  };
  RunProperties defaults_;
  std::map<std::string, Style> styles_;
  std::string default_paragraph_;
};

class BodyReader {
 public:
  // Keeps references, so the styles and the RunText must outlive the reader.
  BodyReader(const Styles& styles, RunText& out) : styles_(styles), out_(out) {}

  // Containers are entered in document order, so a table reads cell by cell. An element not named
  // here, w:del and w:moveFrom among them, is passed over with all it holds.
  void block(const xmlNode* n) {
    for_each_element(n, [&](const xmlNode* c) {
      if (is(c, W, "p")) {
        paragraph(c);
      } else if (is(c, W, "tbl") || is(c, W, "tr") || is(c, W, "tc") || is(c, W, "sdt") || is(c, W, "sdtContent") ||
                 is(c, W, "customXml") || is(c, W, "ins") || is(c, W, "moveTo")) {
        block(c);
      }
    });
  }

 private:
  void paragraph(const xmlNode* p) {
    std::string style;
    if (const xmlNode* ppr = child(p, W, "pPr"))
      if (const xmlNode* ps = child(ppr, W, "pStyle")) style = attribute(ps, W, "val").value_or("");
    const RunProperties props = styles_.paragraph(style);
    // The paragraph mark's own format, where the document gives one, is its
    // line end's; else the line end takes its last characters' format.
    std::optional<CharFormat> mark;
    if (const xmlNode* ppr = child(p, W, "pPr"))
      if (const xmlNode* rpr = child(ppr, W, "rPr"); has_element(rpr)) {
        // The mark's settings go over a copy, so what they leave unset comes from the paragraph's
        // style, while the runs still start from `props`.
        RunProperties own = props;
        RunProperties set;
        set.read(rpr);
        set.lay_on(own);
        // A line end is no letter, so an ASCII one stands for it and picks the w:ascii face.
        mark = own.format_for(U'a');
      }
    inline_content(p, props);
    if (mark)
      out_.line_end(*mark);
    else
      out_.paragraph_end(props.format_for(U'a'));
  }

  // Wrappers pass the paragraph's properties on unchanged, so a run inside a link is formatted as
  // if it stood directly in the paragraph.
  void inline_content(const xmlNode* n, const RunProperties& paragraph) {
    for_each_element(n, [&](const xmlNode* c) {
      if (is(c, W, "r")) {
        run(c, paragraph);
      } else if (is(c, W, "hyperlink") || is(c, W, "ins") || is(c, W, "moveTo") || is(c, W, "smartTag") ||
                 is(c, W, "fldSimple") || is(c, W, "customXml") || is(c, W, "sdt") || is(c, W, "sdtContent") ||
                 is(c, W, "bdo") || is(c, W, "dir")) {
        inline_content(c, paragraph);
      }
      // w:del and w:moveFrom hold deleted text; w:pPr the paragraph's own.
    });
  }

  void run(const xmlNode* r, const RunProperties& paragraph) {
    // The character style goes over the paragraph's properties and the run's direct settings over
    // both. Thus a w:b of "0" makes a run plain even in a bold style.
    RunProperties props = paragraph;
    if (const xmlNode* rpr = child(r, W, "rPr")) {
      if (const xmlNode* rs = child(rpr, W, "rStyle")) styles_.apply(attribute(rs, W, "val").value_or(""), props, 0);
      RunProperties own;
      own.read(rpr);
      own.lay_on(props);
    }
    for_each_element(r, [&](const xmlNode* c) {
      if (is(c, W, "t")) {
        text(c, props);
      } else if (is(c, W, "tab") || is(c, W, "ptab")) {
        out_.add(U'\t', props.format_for(U'\t'));
      } else if (is(c, W, "br") || is(c, W, "cr")) {
        out_.line_end(props.format_for(U'a'));
      } else if (is(c, W, "noBreakHyphen")) {
        out_.add(U'\u2011', props.format_for(U'\u2011'));
      } else if (is(c, W, "softHyphen")) {
        out_.add(U'\u00AD', props.format_for(U'\u00AD'));
      } else if (is(c, W, "sym")) {
        symbol(c, props);
      } else if (is(c, W, "footnoteReference")) {
        // The note's own text is in another part, so the reference leaves nothing in the text but
        // this count.
        ++out_.left_out.footnotes;
      } else if (is(c, W, "endnoteReference")) {
        ++out_.left_out.endnotes;
      } else if (is(c, W, "commentReference")) {
        ++out_.left_out.comments;
      } else if (is(c, W, "drawing") || is(c, W, "pict") || is(c, W, "object")) {
        ++out_.left_out.pictures;
      }
    });
  }

  void text(const xmlNode* t, const RunProperties& props) {
    std::string raw;
    for (const xmlNode* c = t->children; c; c = c->next)
      if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) raw += node_text(c);
    // Without xml:space="preserve" Word drops the white space at both ends.
    if (attribute(t, kXmlNs, "space").value_or("") != "preserve") {
      // With "  ab " the first kept index is 2 and the last 3, so two characters stay. An
      // all-blank text becomes empty and adds nothing below.
      const auto first = raw.find_first_not_of(" \t\r\n");
      raw = first == std::string::npos ? "" : raw.substr(first, raw.find_last_not_of(" \t\r\n") - first + 1);
    }
    // A line end inside w:t is white space to Word, never a break.
    for (char& ch : raw)
      if (ch == '\r' || ch == '\n') ch = ' ';
    std::u32string chars = utf8::decode_replacing(raw);
    // One run may mix ASCII and other letters, each in its own face.
    std::size_t from = 0;
    while (from < chars.size()) {
      const bool ascii = chars[from] < 0x80;
      std::size_t end = from + 1;
      while (end < chars.size() && (chars[end] < 0x80) == ascii) ++end;
      // A stretch lies wholly on one side of 0x80, so its first character's format holds for all
      // of it: "ab вг" is added as "ab " and "вг".
      out_.add(std::u32string_view(chars).substr(from, end - from), props.format_for(chars[from]));
      from = end;
    }
  }

  // w:sym: a character of a symbol font, given by its code.
  void symbol(const xmlNode* s, const RunProperties& props) {
    const auto code = attribute(s, W, "char");
    if (!code) return;
    char* end = nullptr;
    const unsigned long ch = std::strtoul(code->c_str(), &end, 16);
    // Control codes (and their private-use images) are no text.
    if (end == code->c_str() || *end || ch > 0x10FFFF || ch < 0x20 || (ch >= 0xF000 && ch < 0xF020) ||
        (ch >= 0xD800 && ch < 0xE000))
      return;
    RunProperties p = props;
    // Both faces are set so that the symbol's font applies on whichever side of 0x80 its code
    // falls; without w:font the run's faces stay.
    if (const auto font = attribute(s, W, "font")) p.ascii_face = p.other_face = *font;
    out_.add(static_cast<char32_t>(ch), p.format_for(static_cast<char32_t>(ch)));
  }

  const Styles& styles_;
  RunText& out_;
};

}  // namespace

RunText read_docx_runs(const Parts& parts, const std::string& file) {
  const std::string* document = parts.find("word/document.xml");
  if (!document) throw Error("damaged document", file, 0, "a Word document without word/document.xml");
  RunText out;
  std::optional<XmlTree> styles_xml;
  if (const std::string* s = parts.find("word/styles.xml")) styles_xml.emplace(*s, file, "word/styles.xml");
  const Styles styles(styles_xml ? styles_xml->root() : nullptr);
  const XmlTree tree(*document, file, "word/document.xml");
  const xmlNode* body = child(tree.root(), W, "body");
  if (!is(tree.root(), W, "document") || !body)
    throw Error("damaged document", file, 0, "word/document.xml holds no Word document body");
  BodyReader(styles, out).block(body);
  for (const auto& name : parts.names()) {
    // Counts parts, not their uses: word/header1.xml and word/header2.xml make two, however many
    // sections refer to them.
    if (name.starts_with("word/header")) ++out.left_out.headers;
    if (name.starts_with("word/footer")) ++out.left_out.footers;
  }
  return out;
}

}  // namespace rubrikon::office
