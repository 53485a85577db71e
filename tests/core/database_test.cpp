/*
 * Checks how a Database turns a folder into file paths and how it keeps what it has read from that
 * folder. The first tests compare plain strings and need no files. The later ones write small
 * bases into temporary folders, look words up through one or two databases and use build counts
 * and object identity to tell a kept result from a fresh read. The last runs a stage with no
 * database at all.
 */
#include "rubrikon/database.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "core/support/fixtures.h"
#include "rubrikon/accents/auto_accents.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/lookups.h"
#include "rubrikon/context/context_base.h"
#include "rubrikon/cp1251.h"

namespace rubrikon {
namespace {

using test::TempDir;

// Literals here are UTF-8, while the lookups and append_lines are given page-1251 bytes.
std::string cp(const char* utf8) { return cp1251::from_utf8(utf8); }

TEST(Database, ItsDirectoryEndsInASlashAndNamesItsFiles) {
  // A slash is added only where one is lacking. The empty name must stay empty, since "/" +
  // "udbasen.txt" would point at the root of the file system.
  const struct {
    const char* given;
    const char* dir;
    const char* accent_base;
  } cases[] = {
      {"/data/base", "/data/base/", "/data/base/udbasen.txt"},
      {"/data/base/", "/data/base/", "/data/base/udbasen.txt"},
      {"base", "base/", "base/udbasen.txt"},
      {"", "", "udbasen.txt"},  // the current directory, wherever it is at each read
  };
  for (const auto& c : cases) {
    const Database db(c.given);
    EXPECT_EQ(db.dir(), c.dir) << c.given;
    EXPECT_EQ(db.path(bases::kAccentBase), c.accent_base) << c.given;
    EXPECT_EQ(db.source(), DatabaseDir::Source::Given);
  }
}

TEST(Database, RemembersWhereTheDirectoryCameFrom) {
  const Database user(
      DatabaseDir{"/home/u/.local/share/rubrikon/base", DatabaseDir::Source::UserDir, "/usr/share/rubrikon/base"});
  EXPECT_EQ(user.dir(), "/home/u/.local/share/rubrikon/base/");
  EXPECT_EQ(user.source(), DatabaseDir::Source::UserDir);
  // Unlike dir(), this comes back as given, with no slash added.
  EXPECT_EQ(user.copied_from(), "/usr/share/rubrikon/base");
  const Database start(DatabaseDir{"/work/texts", DatabaseDir::Source::StartDir, {}});
  EXPECT_EQ(start.source(), DatabaseDir::Source::StartDir);
  EXPECT_TRUE(start.copied_from().empty());
}

// Two databases open on one folder share nothing: each builds its own index
// once and keeps it, and each sees what the other's writer changed.
TEST(Database, TwoOpenOnOneFolderEachKeepTheirOwnIndexes) {
  TempDir folder;
  folder.write("udbasen.txt", {"бог 2 Acute"});
  auto first = Database::open(folder.path());
  auto second = Database::open(folder.path());
  EXPECT_EQ(bases::in_base(*first, cp("бог")).position, 2);
  EXPECT_EQ(bases::index_builds(*first), 1u);
  // An index is built at the first lookup, not on opening, so the second database still counts 0
  // here.
  EXPECT_EQ(bases::index_builds(*second), 0u) << "the second database was handed the first one's index";
  EXPECT_EQ(bases::in_base(*second, cp("бог")).position, 2);
  EXPECT_EQ(bases::in_base(*first, cp("бог")).position, 2);
  EXPECT_EQ(bases::index_builds(*first), 1u) << "an unchanged file was read again";
  EXPECT_EQ(bases::index_builds(*second), 1u);

  // The append is given only a path, so the second database has to notice the changed file at its
  // next lookup.
  bases::append_lines(first->path(bases::kAccentBase), {cp("дух 1 Grave")});
  EXPECT_EQ(bases::in_base(*second, cp("дух")), (bases::AccentHit{1, "Grave"}));
  first.reset();  // closing one leaves the other whole
  EXPECT_EQ(bases::in_base(*second, cp("дух")).position, 1);
}

// What a database keeps is kept for it alone: the context model of one
// folder is never the answer for another.
TEST(Database, EachKeepsTheContextModelOfItsOwnFolder) {
  TempDir a, b;
  a.write("ctxbasen.txt", {"московскаго моско'вскагw 117"});
  b.write("ctxbasen.txt", {});
  const Database da(a.path()), db(b.path());
  EXPECT_FALSE(context::context_base(da)->empty());
  EXPECT_TRUE(context::context_base(db)->empty());
  EXPECT_EQ(context::context_base(da), context::context_base(da)) << "an unchanged base was read again";
  // Addresses are compared because two separate ints could hold equal values: one object per
  // database, the same at each call.
  EXPECT_EQ(&da.part<int>(), &da.part<int>());
  EXPECT_NE(&da.part<int>(), &db.part<int>());
}

TEST(Database, AStageThatReadsBasesAndWasGivenNoneSaysSo) {
  WorkingText text = test::make_text("бог.");
  const PassContext ctx;
  EXPECT_THROW(auto_accents(text, ctx), std::logic_error);
}

}  // namespace
}  // namespace rubrikon
