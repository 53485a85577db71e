// Word documents written: the characters and faces the RTF of the same text
// holds, one w:p for each line of the text and a w:r for each format.

#include <cstdio>

#include "rubrikon/office_document.h"
#include "rubrikon/typed_text.h"
#include "rubrikon/utf8.h"
#include "rubrikon/zip_archive.h"

namespace rubrikon {
namespace {

constexpr std::string_view kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";

constexpr std::string_view kPackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

constexpr std::string_view kDocumentRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";

// The document's language is Russian; a run says its own face and size.
constexpr std::string_view kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"24\"/><w:lang w:val=\"ru-RU\"/></w:rPr>"
    "</w:rPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "</w:styles>";

// Unlike the Unicode pages' escaping, every character the text holds is
// kept: the Irmologion faces draw glyphs at the page's unassigned 0x98
// (U+0098), which XML may carry.
void append_escaped(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
}

void append_run_properties(std::string& out, const CharFormat& f) {
  out += "<w:rPr>";
  if (!f.face.empty()) {
    std::string face;
    append_escaped(face, f.face);
    out += "<w:rFonts w:ascii=\"" + face + "\" w:hAnsi=\"" + face + "\" w:cs=\"" + face + "\" w:eastAsia=\"" + face +
           "\"/>";
  }
  if (f.bold) out += "<w:b/>";
  if (f.italic) out += "<w:i/>";
  if (f.underline) out += "<w:u w:val=\"single\"/>";
  if (f.color) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", f.color->r, f.color->g, f.color->b);
    out += "<w:color w:val=\"";
    out += hex;
    out += "\"/>";
  }
  out += "<w:sz w:val=\"" + std::to_string(f.half_points) + "\"/>";
  out += "</w:rPr>";
}

// XML 1.0 cannot hold most control characters, nor lone surrogates.
bool xml_char(char32_t ch) {
  return ch == U'\t' || (ch >= 0x20 && ch < 0xD800) || (ch >= 0xE000 && ch <= 0xFFFD) ||
         (ch >= 0x10000 && ch <= 0x10FFFF);
}

}  // namespace

std::string write_docx(const WorkingText& text) {
  std::string doc;
  doc.reserve(static_cast<std::size_t>(text.length()) * 2 + 4096);
  doc +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
  // Each paragraph ends with its line end, and its mark carries the line
  // end's format, so that reading gives the same text back; a text that
  // ends with a line end has no empty paragraph after it.
  std::string runs;      // the runs of the paragraph being written
  bool in_text = false;  // a <w:t> is open in it
  bool in_run = false;
  auto close_run = [&] {
    if (in_text) runs += "</w:t>";
    if (in_run) runs += "</w:r>";
    in_text = in_run = false;
  };
  text.for_each_run([&](int start, int count, FormatId id) {
    const CharFormat& f = text.formats().get(id);
    // A stress flag outside the Irmologion faces goes back as the mark
    // typed text has, which reading takes back as the flag.
    const bool typed = !is_irmologion(f.face);
    for (int p = start; p < start + count; ++p) {
      const char32_t ch = text.unicode_at(p);
      if (ch == U'\r' || ch == U'\n') {
        // CR LF (or a lone CR or LF) ends the paragraph.
        if (ch == U'\n' && p > 1 && text.unicode_at(p - 1) == U'\r') continue;
        close_run();
        doc += "<w:p><w:pPr>";
        append_run_properties(doc, f);
        doc += "</w:pPr>";
        doc += runs;
        doc += "</w:p>";
        runs.clear();
        continue;
      }
      if (!in_run) {
        runs += "<w:r>";
        append_run_properties(runs, f);
        in_run = true;
      }
      if (ch == U'\t') {
        if (in_text) runs += "</w:t>";
        in_text = false;
        runs += "<w:tab/>";
        continue;
      }
      if (!in_text) runs += "<w:t xml:space=\"preserve\">";
      in_text = true;
      std::string utf8;
      utf8::append(utf8, xml_char(ch) ? ch : U'\uFFFD');
      if (typed && text.stress_mark_at(p)) utf8::append(utf8, kStressMark);
      append_escaped(runs, utf8);
    }
    close_run();
  });
  if (!runs.empty()) doc += "<w:p>" + runs + "</w:p>";
  doc += "<w:sectPr/></w:body></w:document>";

  return zip::write_archive({{"[Content_Types].xml", std::string(kContentTypes)},
                             {"_rels/.rels", std::string(kPackageRels)},
                             {"word/_rels/document.xml.rels", std::string(kDocumentRels)},
                             {"word/styles.xml", std::string(kStyles)},
                             {"word/document.xml", std::move(doc)}});
}

}  // namespace rubrikon
