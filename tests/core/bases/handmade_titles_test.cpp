// The shipped title lines (made by scripts/build-titles from the hand-written
// table data/handmade/titles.tab and the learning corpus): well-formed lines, and the
// commonest titled words coming out of the whole conversion exactly as the
// editions write them, accents inside the titled word included.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/support/corpus.h"
#include "core/support/fixtures.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/conversion.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/file_io.h"
#include "rubrikon/pass_context.h"
#include "rubrikon/unicode/church_slavonic.h"
#include "rubrikon/unicode/church_slavonic_reader.h"

using namespace rubrikon;

namespace {

namespace fs = std::filesystem;

constexpr const char* kTitleBases[] = {"titbasen.txt", "titbase2.txt"};
constexpr const char* kOtherBases[] = {"udbasen.txt", "iatbasen.txt", "fbasen.txt",   "vbasen.txt",
                                       "wbasen.txt",  "sbasen.txt",   "korbasen.txt", "sufbasen.txt"};

// A database of the title lines, every other base empty: what
// comes out is the title lines' own doing.
void make_database(const test::TempDir& db) {
  for (const char* name : kOtherBases) db.write(name, {});
  for (const char* name : kTitleBases) db.write_raw(name, test::shipped_title_lines(name));
}

}  // namespace

TEST(HandmadeTitles, EveryLineHasItsFourFieldsAndEndsInCrLf) {
  for (const char* name : kTitleBases) {
    const std::string data = test::shipped_title_lines(name);
    ASSERT_FALSE(data.empty()) << name;
    ASSERT_TRUE(data.ends_with("\r\n")) << name;
    int line = 0;
    for (const std::string& l : test::split(data.substr(0, data.size() - 2), "\r\n")) {
      ++line;
      SCOPED_TRACE(std::string(name) + " line " + std::to_string(line));
      EXPECT_EQ(l.find('\n'), std::string::npos);
      const auto f = test::split(l, " ");
      ASSERT_GE(f.size(), 4u) << l;
      EXPECT_FALSE(f[0].empty());
      const int pos = std::stoi(f[2]);
      EXPECT_GE(pos, 1);
      EXPECT_LE(pos, static_cast<int>(f[1].size()));
      const std::string face = l.substr(f[0].size() + f[1].size() + f[2].size() + 3);
      EXPECT_TRUE(unicode::is_irmologion_face(face)) << face;
    }
  }
  const test::TempDir db;
  make_database(db);
  bases::TitleList list;
  EXPECT_NO_THROW(bases::slova_init(db.database(), list));
  EXPECT_GT(list.main_count, 0u);
  EXPECT_GT(list.entries.size(), list.main_count);
}

TEST(HandmadeTitles, CommonTitledWordsComeOutAsTheEditionsWriteThem) {
  struct Row {
    const char* label;
    const char* typed;  // modern letters, the word spelt out
    const char*
        expected;  // exported in Unicode: a titlo for every titla face, or the superscript letter the line names
  };
  const Row rows[] = {
      {"a stem: Господь, with the superscript letter", "господи", "гдⷭ҇и"},
      {"the accent after the abbreviation", "богородичен", "бг҃оро́диченъ"},
      {"capital, accent after it", "Богородичен", "Бг҃оро́диченъ"},
      {"the parallel letter of the ending", "святаго", "ст҃а́гѡ"},
      {"a breathing on the abbreviated first letter", "иисусе", "і҆и҃се"},
      {"an accent far from the titla", "благословен", "бл҃гослове́нъ"},
      {"a grave on the last letter", "христа", "хрⷭ҇та̀"},
      {"a whole word", "бога", "бг҃а"},
      {"a whole word with its hard sign", "бог", "бг҃ъ"},
      {"two titlas in one word", "крестобогородичен", "крⷭ҇тобг҃оро́диченъ"},
      {"a word that is no abbreviation stays", "богатый", "богатый"},
  };
  const test::TempDir db;
  make_database(db);
  bases::TitleList list;
  bases::slova_init(db.database(), list);
  const Settings settings;
  PassContext ctx = test::context_for(db);
  ctx.settings = &settings;
  for (const Row& r : rows) {
    // A line end after the word, as in a document: a final consonant takes
    // its hard sign only before a delimiter.
    WorkingText text = unicode::read_church_slavonic(std::string(r.typed) + "\r\n").text;
    convert_automatic(text, ctx, list);
    EXPECT_EQ(unicode::to_utf8(text), std::string(r.expected) + "\r\n") << r.label;
  }
}
