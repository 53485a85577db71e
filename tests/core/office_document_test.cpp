// Word and OpenDocument texts read and written. The fixtures are small
// documents made here, part by part, in the markup word processors write.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rubrikon/document.h"
#include "rubrikon/error.h"
#include "rubrikon/office_document.h"
#include "rubrikon/utf8.h"
#include "rubrikon/zip_archive.h"

using namespace rubrikon;

namespace {

constexpr const char* kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

std::string docx(const std::string& body, const std::string& styles = "") {
  std::vector<zip::Member> parts = {
      {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
      {"word/document.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document ") + kW + "><w:body>" +
                                body + "</w:body></w:document>"}};
  if (!styles.empty())
    parts.push_back(
        {"word/styles.xml", std::string("<?xml version=\"1.0\"?><w:styles ") + kW + ">" + styles + "</w:styles>"});
  return zip::write_archive(parts);
}

std::string odt(const std::string& text, const std::string& automatic_styles = "", const std::string& fonts = "") {
  const std::string ns =
      " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
      " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
      " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
      " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
      " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"";
  return zip::write_archive(
      {{"mimetype", "application/vnd.oasis.opendocument.text", true},
       {"content.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content" + ns +
                           "><office:font-face-decls>" + fonts + "</office:font-face-decls><office:automatic-styles>" +
                           automatic_styles + "</office:automatic-styles><office:body><office:text>" + text +
                           "</office:text></office:body></office:document-content>"}});
}

std::string utf8_of(const WorkingText& t) {
  std::string out;
  for (char32_t ch : t.unicode_text()) utf8::append(out, ch);
  return out;
}

// Each character's face, a run of equal faces written once: "Irmologion:Бл|Irmologion Acute:е".
std::string faces_of(const WorkingText& t) {
  std::string out, run_face;
  for (int p = 1; p <= t.length(); ++p) {
    if (p == 1 || t.face_at(p) != run_face) {
      if (p > 1) out += '|';
      run_face = t.face_at(p);
      out += run_face + ':';
    }
    utf8::append(out, t.unicode_at(p));
  }
  return out;
}

}  // namespace

TEST(OfficeDocument, ReadsParagraphsLineBreaksTabsAndFacesAsWordAndLibreOfficeWriteThem) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string faces;
  };
  const Case cases[] = {
      {"docx: paragraphs, a break, a tab; the run's face",
       docx("<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Irmologion\" w:hAnsi=\"Irmologion\"/></w:rPr>"
            "<w:t>Бл</w:t><w:br/><w:t xml:space=\"preserve\"> а</w:t><w:tab/><w:t>w</w:t></w:r></w:p>"
            "<w:p><w:r><w:rPr><w:rFonts w:hAnsi=\"Irmologion Acute\"/></w:rPr><w:t>е</w:t></w:r></w:p>"),
       "Irmologion:Бл\r\n а\tw\r\n|Irmologion Acute:е\r\n"},
      {"docx: white space at the ends of w:t goes without xml:space=\"preserve\"",
       docx("<w:p><w:r><w:t>  да  </w:t></w:r><w:r><w:t xml:space=\"preserve\"> и </w:t></w:r></w:p>"), ":да и \r\n"},
      {"docx: ASCII in the w:ascii face, the rest in the w:hAnsi face",
       docx(
           "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Latin\" w:hAnsi=\"Irmologion\"/></w:rPr><w:t>ab вг</w:t></w:r></w:p>"),
       "Latin:ab |Irmologion:вг\r\n"},
      {"docx: faces from the defaults, the paragraph style and its base, the run style",
       docx("<w:p><w:pPr><w:pStyle w:val=\"Verse\"/></w:pPr><w:r><w:t>а</w:t></w:r>"
            "<w:r><w:rPr><w:rStyle w:val=\"Red\"/></w:rPr><w:t>б</w:t></w:r></w:p><w:p><w:r><w:t>в</w:t></w:r></w:p>",
            "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Default\" w:hAnsi=\"Default\"/></w:rPr>"
            "</w:rPrDefault></w:docDefaults>"
            "<w:style w:type=\"paragraph\" w:styleId=\"Base\"><w:rPr><w:rFonts "
            "w:hAnsi=\"Irmologion\"/></w:rPr></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"Verse\"><w:basedOn w:val=\"Base\"/></w:style>"
            "<w:style w:type=\"character\" w:styleId=\"Red\"><w:rPr><w:rFonts w:hAnsi=\"Irmologion "
            "Grave\"/></w:rPr></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"Loop\"><w:basedOn w:val=\"Loop\"/></w:style>"),
       "Irmologion:а|Irmologion Grave:б\r\n|Default:в\r\n"},
      {"docx: a table's cells in reading order; deleted text and field codes left out",
       docx("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>2</w:t></w:r></w:p>"
            "</w:tc></w:tr></w:tbl><w:p><w:del><w:r><w:delText>x</w:delText></w:r></w:del>"
            "<w:r><w:instrText>PAGE</w:instrText></w:r><w:ins><w:r><w:t>3</w:t></w:r></w:ins></w:p>"),
       ":1\r\n2\r\n3\r\n"},
      {"docx: a symbol font's private-use code is its byte",
       docx("<w:p><w:r><w:sym w:font=\"Irmologion\" w:char=\"F0E0\"/></w:r></w:p>"), "Irmologion:а\r\n"},
      {"odt: spans in automatic styles, fonts by their declared family, spaces, tabs, breaks",
       odt("<text:p text:style-name=\"P1\"><text:span text:style-name=\"T1\">Бл</text:span>  а<text:s text:c=\"2\"/>"
           "<text:tab/>б<text:line-break/>в</text:p><text:h>г</text:h>",
           "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:text-properties "
           "style:font-name=\"Irm\"/></style:style><style:style style:name=\"T1\" style:family=\"text\">"
           "<style:text-properties style:font-name=\"IrmA\"/></style:style>",
           "<style:font-face style:name=\"Irm\" svg:font-family=\"Irmologion\"/>"
           "<style:font-face style:name=\"IrmA\" svg:font-family=\"&apos;Irmologion Acute&apos;\"/>"),
       "Irmologion Acute:Бл|Irmologion: а  \tб\r\nв\r\n|:г\r\n"},
      {"odt: a list and a table's cells in reading order, white space at a paragraph's start dropped",
       odt("<text:list><text:list-item><text:p>  один</text:p></text:list-item></text:list>"
           "<table:table><table:table-row><table:table-cell><text:p>два</text:p></table:table-cell>"
           "</table:table-row></table:table>"),
       ":один\r\nдва\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(faces_of(read_office_document(c.bytes, "fixture")), c.faces);
  }
}

TEST(OfficeDocument, TakesSizesStylesAndColoursOfTheRuns) {
  for (const auto& [label, bytes] : std::vector<std::pair<const char*, std::string>>{
           {"docx", docx("<w:p><w:r><w:rPr><w:b/><w:i/><w:u w:val=\"single\"/><w:color w:val=\"CC0803\"/>"
                         "<w:sz w:val=\"32\"/></w:rPr><w:t>а</w:t></w:r><w:r><w:rPr><w:b w:val=\"0\"/>"
                         "<w:color w:val=\"auto\"/></w:rPr><w:t>б</w:t></w:r></w:p>")},
           {"odt", odt("<text:p><text:span text:style-name=\"T1\">а</text:span>б</text:p>",
                       "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties "
                       "fo:font-weight=\"bold\" fo:font-style=\"italic\" style:text-underline-style=\"solid\" "
                       "fo:color=\"#cc0803\" fo:font-size=\"16pt\"/></style:style>")}}) {
    SCOPED_TRACE(label);
    const WorkingText t = read_office_document(bytes, "fixture");
    ASSERT_GE(t.length(), 2);
    const CharFormat& red = t.format_at(1);
    EXPECT_TRUE(red.bold && red.italic && red.underline);
    EXPECT_EQ(red.half_points, 32);
    ASSERT_TRUE(red.color.has_value());
    EXPECT_EQ(*red.color, (Rgb{0xCC, 0x08, 0x03}));
    EXPECT_FALSE(t.format_at(2).bold);
    EXPECT_FALSE(t.format_at(2).color.has_value());
  }
}

// Runs outside the Irmologion faces are read as a plain text is: typed
// Russian with its stress marks and invisible characters, or Unicode Church
// Slavonic into the Irmologion faces.
TEST(OfficeDocument, ReadsOtherRunsAsThePlainTextReadersDo) {
  LoadReport report;
  const WorkingText typed =
      read_office_document(docx("<w:p><w:r><w:rPr><w:rFonts w:hAnsi=\"Times New Roman\"/></w:rPr><w:t>Блаже\xCC\x81нный"
                                " поми\xC2\xADлуй ёлка</w:t></w:r></w:p>"),
                           "typed.docx", PlainReading::Detect, &report);
  EXPECT_EQ(utf8_of(typed), "Блаженный помилуй елка\r\n");
  EXPECT_TRUE(typed.stress_mark_at(5));
  EXPECT_EQ(typed.read_counts().soft_hyphens, 1);
  EXPECT_EQ(typed.read_counts().yo, 1);
  EXPECT_FALSE(report.church_slavonic);

  const std::string plain = "Бл҃же́нъ мѹ́жъ, и҆́же не и҆́де на совѣ́тъ нечести́выхъ\r\n";
  const WorkingText from_txt = read_plain_text(plain, PlainReading::Detect);
  const WorkingText from_docx =
      read_office_document(docx("<w:p><w:r><w:t>" + plain.substr(0, plain.size() - 2) + "</w:t></w:r></w:p>"),
                           "cu.docx", PlainReading::Detect, &report);
  EXPECT_TRUE(report.church_slavonic);
  ASSERT_EQ(from_docx.length(), from_txt.length());
  for (int p = 1; p <= from_txt.length(); ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(from_docx.at(p), from_txt.at(p));
    EXPECT_EQ(from_docx.face_at(p), from_txt.face_at(p));
  }
}

TEST(OfficeDocument, CountsWhatItLeavesOut) {
  LoadReport report;
  read_office_document(docx("<w:p><w:r><w:t>а</w:t><w:footnoteReference w:id=\"1\"/><w:drawing/></w:r></w:p>"),
                       "notes.docx", PlainReading::Detect, &report);
  EXPECT_EQ(describe(report.left_out), "left out: 1 footnote, 1 picture");
  read_office_document(odt("<text:p>а<text:note text:note-class=\"endnote\"><text:note-body><text:p>x</text:p>"
                           "</text:note-body></text:note></text:p>"),
                       "notes.odt", PlainReading::Detect, &report);
  EXPECT_EQ(describe(report.left_out), "left out: 1 endnote");
}

TEST(OfficeDocument, WritesWhatItReadsBack) {
  WorkingText text;
  auto format = [&](const char* face, std::optional<Rgb> color = std::nullopt) {
    CharFormat f;
    f.face = face;
    f.color = color;
    return text.formats().intern(f);
  };
  const FormatId plain = format("Irmologion"), acute = format("Irmologion Acute"),
                 red = format("Irmologion", Rgb{204, 8, 3}), typed = format("Times New Roman");
  text.append_bytes("\xC1\xEB", plain);
  text.append_bytes("\xE5", acute);
  text.append_bytes("\t<&>\r\n\r\n", plain);
  text.append_bytes("\xC1", red);
  text.append_bytes(" \xE4\xE0\r\n", typed);
  text.set_stress_mark(text.length() - 2, true);
  text.append(U'\u0463', plain);  // no byte in the page: kept as it is
  const WorkingText back = read_office_document(write_docx(text), "round-trip.docx");
  ASSERT_EQ(back.length(), text.length() + 2);  // the last paragraph's end
  for (int p = 1; p <= text.length(); ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(back.unicode_at(p), text.unicode_at(p));
    EXPECT_EQ(back.format_at(p), text.format_at(p));
    EXPECT_EQ(back.stress_mark_at(p), text.stress_mark_at(p));
  }
}

TEST(OfficeDocument, RefusesDamagedEncryptedAndOverlargeDocumentsNamingThem) {
  const std::string good = docx("<w:p><w:r><w:t>а</w:t></w:r></w:p>");
  struct Case {
    const char* label;
    std::string bytes;
    const char* says;
  };
  const Case cases[] = {
      {"cut in half", good.substr(0, good.size() / 2), "zip"},
      {"not well-formed XML", docx("<w:p><w:r><w:t>а</w:r></w:p>"), "not well-formed"},
      {"no document body", zip::write_archive({{"word/document.xml", "<?xml version=\"1.0\"?><x/>"}}),
       "no Word document body"},
      {"neither kind of document", zip::write_archive({{"a.txt", "a"}}), "neither a Word document"},
      {"an encrypted OpenDocument text",
       zip::write_archive({{"mimetype", "application/vnd.oasis.opendocument.text", true},
                           {"META-INF/manifest.xml", "<manifest:encryption-data/>"},
                           {"content.xml", "\x01\x02"}}),
       "encrypted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      read_office_document(c.bytes, "/docs/broken.docx");
      ADD_FAILURE() << "read";
    } catch (const Error& e) {
      EXPECT_EQ(e.path(), "/docs/broken.docx");
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // A member that unpacks beyond the limit is refused before it is unpacked.
  const std::string bomb = zip::write_archive({{"word/document.xml", std::string(4 << 20, ' ')}});
  EXPECT_LT(bomb.size(), 64u << 10);
  EXPECT_THROW(zip::read_archive(bomb, "bomb.docx", 1 << 20), Error);
}
