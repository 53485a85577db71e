#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/error.h"
#include "rubrikon/file_io.h"
#include "rubrikon/utf8.h"

using namespace rubrikon;

namespace {

struct Piece {
  std::string utf8;
  CharFormat format;
};

CharFormat face(const std::string& name) {
  CharFormat f;
  f.face = name;
  return f;
}

WorkingText make(const std::vector<Piece>& pieces) {
  WorkingText t;
  for (const auto& piece : pieces) {
    const FormatId id = t.formats().intern(piece.format);
    for (char32_t ch : utf8::decode(piece.utf8)) t.append(ch, id);
  }
  return t;
}

// The document after the font and colour tables.
std::string body(const std::string& rtf) {
  const auto at = rtf.find("\\pard\\plain");
  return at == std::string::npos ? std::string() : rtf.substr(at);
}

void expect_same(const WorkingText& a, const WorkingText& b) {
  ASSERT_EQ(a.unicode_text(), b.unicode_text());
  for (int p = 1; p <= a.length(); ++p) {
    if (!(a.format_at(p) == b.format_at(p))) {
      ADD_FAILURE() << "format differs at " << p << ": face '" << a.face_at(p) << "' vs '" << b.face_at(p) << "'";
      return;
    }
  }
}

}  // namespace

TEST(RtfWriter, HeaderDeclaresCodePage1251AndOneFontPerFace) {
  const std::string rtf = write_rtf(make({{"аб", face("Irmologion")},
                                          {"в", face("Irmologion Breathing")},
                                          {"г", face("Irmologion")},
                                          {"д", face("Irmologion SimplexTitled")}}));
  EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg1251\\deff0")) << rtf;
  EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fnil\\fcharset204 Irmologion;}"
                     "{\\f1\\fnil\\fcharset204 Irmologion Breathing;}"
                     "{\\f2\\fnil\\fcharset204 Irmologion SimplexTitled;}}"),
            std::string::npos)
      << rtf;
  EXPECT_EQ(rtf.find("\\colortbl"), std::string::npos) << "no colours used, no colour table";
  EXPECT_EQ(body(rtf), "\\pard\\plain\\f0\\fs24 \\'e0\\'e1\\f1 \\'e2\\f0 \\'e3\\f2 \\'e4}");
}

// A face of the family in another letter case (from a re-cased base or a
// document edited elsewhere) is saved under the family's own name, and once;
// faces outside the family are kept as given.
TEST(RtfWriter, FacesOfTheFamilyAreSavedUnderTheirCanonicalNames) {
  const std::string rtf = write_rtf(make({{"а", face("Irmologion Grave")},
                                          {"б", face("irmologion grave")},
                                          {"в", face("IRMOLOGION SIMPLEXTITLED")},
                                          {"г", face("irmologion brthacute")},
                                          {"д", face("Times New Roman")},
                                          {"е", face("times new roman")}}));
  EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fnil\\fcharset204 Irmologion Grave;}"
                     "{\\f1\\fnil\\fcharset204 Irmologion SimplexTitled;}"
                     "{\\f2\\fnil\\fcharset204 Irmologion BrthAcute;}"
                     "{\\f3\\fnil\\fcharset204 Times New Roman;}"
                     "{\\f4\\fnil\\fcharset204 times new roman;}}"),
            std::string::npos)
      << rtf;
  // The characters of both spellings share the one entry.
  EXPECT_EQ(body(rtf), "\\pard\\plain\\f0\\fs24 \\'e0\\'e1\\f1 \\'e2\\f2 \\'e3\\f3 \\'e4\\f4 \\'e5}");
}

// How each kind of character is written, in a text of one format.
TEST(RtfWriter, EncodesCharacters) {
  struct Case {
    const char* label;
    std::string text;  // UTF-8
    std::string written;
  };
  const Case cases[] = {
      {"ASCII as it is, RTF's specials escaped", "a{b}\\c d", "a\\{b\\}\\\\c d"},
      {"the page's upper half as \\'hh", "бог№", "\\'e1\\'ee\\'e3\\'b9"},
      {"a combining mark as \\uN with a fallback", "е\u0301", "\\'e5\\u769?"},
      {"above U+7FFF as a negative N", "\uA64B", "\\u-22965?"},
      {"beyond the BMP as a surrogate pair", "\U0001F600", "\\u-10179?\\u-8704?"},
      {"CR LF as \\par", "a\r\nb", "a\\par\r\nb"},
      {"a lone CR or LF is a line end too", "a\rb\nc", "a\\par\r\nb\\par\r\nc"},
      {"TAB as \\tab", "a\t b", "a\\tab  b"},
      {"other control characters as \\'hh", "\x01", "\\'01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(body(write_rtf(make({{c.text, face("F")}}))), "\\pard\\plain\\f0\\fs24 " + c.written + "}");
  }
}

TEST(RtfWriter, RunsWriteOnlyWhatChanges) {
  CharFormat big = face("A");
  big.half_points = 32;
  CharFormat bold_red = big;
  bold_red.bold = true;
  bold_red.color = Rgb{255, 0, 0};
  CharFormat italic_under_blue = face("B");
  italic_under_blue.italic = italic_under_blue.underline = true;
  italic_under_blue.color = Rgb{0, 0, 255};
  const std::string rtf = write_rtf(make({{"a", big}, {"b", bold_red}, {"c", italic_under_blue}, {"d", big}}));
  EXPECT_NE(rtf.find("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"), std::string::npos) << rtf;
  EXPECT_EQ(body(rtf), "\\pard\\plain\\f0\\fs32 a\\b\\cf1 b\\f1\\fs24\\b0\\i\\ul\\cf2 c\\f0\\fs32\\i0\\ulnone\\cf0 d}");
}

TEST(RtfWriter, FaceNamesAreEscapedInTheFontTable) {
  const WorkingText t = make({{"x", face("Ир;{x}\\")}, {"y", face("Face \u0301")}});
  const std::string rtf = write_rtf(t);
  EXPECT_NE(rtf.find("\\fcharset204 \\'c8\\'f0\\'3b\\{x\\}\\\\;}"), std::string::npos) << rtf;
  expect_same(read_rtf(rtf, "t.rtf"), t);
}

TEST(RtfWriter, AFaceNameThatIsNotUtf8IsTakenAsCodePage1251) {
  const std::string rtf = write_rtf(make({{"x", face("\xC8\xF0")}}));
  EXPECT_NE(rtf.find("\\fcharset204 \\'c8\\'f0;}"), std::string::npos) << rtf;
}

TEST(RtfWriter, EmptyTextIsAValidDocument) {
  const WorkingText empty;
  const std::string rtf = write_rtf(empty);
  WorkingText back;
  ASSERT_NO_THROW(back = read_rtf(rtf, "t.rtf")) << rtf;
  EXPECT_EQ(back.length(), 0);
}

// Anything the model holds comes back from a write and a read unchanged:
// characters of every kind and every part of every character's format.
TEST(RtfWriter, RandomTextsReadBackIdentically) {
  std::mt19937 rng(20240611);
  auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };

  const std::vector<std::string> faces = {"Irmologion",
                                          "Irmologion Breathing",
                                          "Irmologion SimplexTitled",
                                          "Irmologion BrthCircumflex",
                                          "Times New Roman",
                                          "Ирмологион",
                                          "",
                                          "System"};
  const std::vector<std::optional<Rgb>> colors = {std::nullopt, Rgb{255, 0, 0}, Rgb{0, 0, 0}, Rgb{12, 200, 7}};
  std::vector<char32_t> alphabet = {U'a', U'Z', U'0',          U' ',      U'\\',     U'{',      U'}',
                                    U';', U'?', U'\t',         U'\u0301', U'\u0483', U'\uA64B', U'\u0463',
                                    U'α', U'é', U'\U0001F600', U'\u00A0', U'\x01'};
  for (int b = 0x80; b <= 0xFF; ++b) alphabet.push_back(cp1251::to_unicode(static_cast<std::uint8_t>(b)));

  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    WorkingText t;
    const int runs = static_cast<int>(pick(12));
    for (int r = 0; r < runs; ++r) {
      CharFormat f;
      f.face = faces[pick(faces.size())];
      f.half_points = 16 + 2 * static_cast<int>(pick(20));
      f.bold = pick(2);
      f.italic = pick(2);
      f.underline = pick(2);
      f.color = colors[pick(colors.size())];
      const FormatId id = t.formats().intern(f);
      const int len = 1 + static_cast<int>(pick(20));
      for (int i = 0; i < len; ++i) {
        if (pick(10) == 0) {
          t.append(U'\r', id);
          t.append(U'\n', id);
        } else {
          t.append(alphabet[pick(alphabet.size())], id);
        }
      }
    }
    const std::string rtf = write_rtf(t);
    WorkingText back;
    ASSERT_NO_THROW(back = read_rtf(rtf, "t.rtf")) << rtf;
    expect_same(back, t);
    if (HasFailure()) {
      ADD_FAILURE() << rtf;
      return;
    }
  }
}

TEST(RtfWriter, SaveAndLoadThroughAFile) {
  const std::string path = ::testing::TempDir() + "rtf_writer_test.rtf";
  const WorkingText t = make({{"Бл", face("Irmologion")}, {"г", face("Irmologion SimplexTitled")}});
  save_rtf(path, t);
  expect_same(load_document(path), t);
  std::remove(path.c_str());
}

// A document of several megabytes is saved through the pieces the writer
// hands out: the file holds exactly what the whole string would.
TEST(RtfWriter, ALargeDocumentIsSavedPieceByPiece) {
  std::vector<Piece> pieces;
  for (int i = 0; i < 60000; ++i)
    pieces.push_back({i % 7 == 0 ? "Господь\r\n" : "благослови́ ", face(i % 3 ? "Irmologion" : "Irmologion Acute")});
  const WorkingText t = make(pieces);
  const std::string whole = write_rtf(t);
  ASSERT_GT(whole.size(), 2u << 20);
  std::size_t handed = 0;
  std::string joined;
  write_rtf(t, [&](std::string_view piece) {
    ++handed;
    joined.append(piece);
  });
  EXPECT_EQ(joined, whole);
  EXPECT_GT(handed, 2u);
  const std::string path = ::testing::TempDir() + "rtf_writer_large_test.rtf";
  save_rtf(path, t);
  EXPECT_TRUE(read_file(path) == whole);
  std::remove(path.c_str());
}

// A writer that fails halfway leaves the file it was to replace whole, and
// no temporary beside it.
TEST(RtfWriter, AWriteThatFailsHalfwayKeepsTheOldFile) {
  const std::string dir = ::testing::TempDir() + "rtf_writer_fail_test/";
  std::filesystem::create_directories(dir);
  write_file_atomically(dir + "doc.rtf", "old");
  EXPECT_THROW(write_file_atomically(dir + "doc.rtf",
                                     [](const ByteSink& put) {
                                       put(std::string(1 << 20, 'x'));
                                       throw std::runtime_error("the writer failed");
                                     }),
               std::runtime_error);
  EXPECT_EQ(read_file(dir + "doc.rtf"), "old");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u);
  std::filesystem::remove_all(dir);
}
