/*
 * Round-trips members through the zip writer and reader in memory, then feeds the reader broken
 * archives and the writer a duplicate name. Both tests build their input with write_archive, so a
 * writer fault can surface as a reader failure. The path given to read_archive is only a label
 * that errors must carry.
 */
#include "rubrikon/zip_archive.h"

#include <gtest/gtest.h>

#include "rubrikon/error.h"

using namespace rubrikon;

TEST(ZipArchive, MembersComeBackInOrderWithTheirCompression) {
  std::string big(100000, 'a');
  // Steps of 7 visit all 26 letters and repeat every 182 bytes, so the data varies yet still
  // deflates well.
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  const std::vector<zip::Member> members = {
      {"mimetype", "application/vnd.oasis.opendocument.text", true},
      {"content.xml", big},
      {"META-INF/manifest.xml", "<m/>"},
      {"empty", ""},
  };
  const std::string bytes = zip::write_archive(members);
  // An ODF reader finds the stored mimetype at a fixed place: right after the
  // first local header (30 bytes and the name).
  ASSERT_GT(bytes.size(), 38u + 39u);
  EXPECT_EQ(bytes.substr(0, 4), "PK\x03\x04");
  EXPECT_EQ(bytes.substr(30, 8), "mimetype");
  EXPECT_EQ(bytes.substr(38, 39), "application/vnd.oasis.opendocument.text");
  EXPECT_LT(bytes.size(), big.size() / 2) << "the large member was not deflated";

  const auto back = zip::read_archive(bytes, "x.zip");
  // Fatal on mismatch, because the loop below indexes back by position.
  ASSERT_EQ(back.size(), members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(back[i].name, members[i].name);
    EXPECT_EQ(back[i].data, members[i].data) << members[i].name;
    EXPECT_EQ(back[i].stored, members[i].stored) << members[i].name;
  }
  // Anything that varies between calls, such as the current time, would break this.
  EXPECT_EQ(zip::write_archive(members), bytes) << "one content, one archive";
}

TEST(ZipArchive, FaultsAreErrorsNamingTheFile) {
  const std::string good = zip::write_archive({{"a.txt", std::string(5000, 'x') + "end"}});
  std::string flipped = good;
  flipped[40] = static_cast<char>(flipped[40] ^ 0x55);  // inside the deflated data
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"not a zip", "plain text, no archive"},
      {"empty", ""},
      {"cut short", good.substr(0, good.size() / 2)},
      {"damaged data", flipped},
  };
  for (const Case& c : cases) {
    try {
      zip::read_archive(c.bytes, "/tmp/doc.odt");
      ADD_FAILURE() << c.what << ": read without error";
    } catch (const Error& e) {
      EXPECT_EQ(e.path(), "/tmp/doc.odt") << c.what;
    }
  }
  // The member inflates to 5003 bytes against a limit of 100.
  EXPECT_THROW(zip::read_archive(good, "big.zip", 100), Error) << "a member over the limit";
  EXPECT_THROW(zip::write_archive({{"a", "1"}, {"a", "2"}}), Error) << "two members of one name";
}
