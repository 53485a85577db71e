// A write that fails part way (here: a file-size limit in a child process)
// must leave every base as it was, and no temporary file behind.

#include <gtest/gtest.h>

#include "core/maintenance/maintenance_test_util.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/maintenance/base_cache.h"
#include "rubrikon/maintenance/link_bases.h"
#include "rubrikon/maintenance/sort_bases.h"

namespace rubrikon::maintenance {
namespace {

using cp1251::operator""_cp;
using test::TempDir;

constexpr std::size_t kLimit = 16 * 1024;

// About 3 * kLimit bytes: lines in mixed case, every third a duplicate.
std::string big_base(const std::string& stem) {
  std::string s;
  for (int i = 0; s.size() < 3 * kLimit; ++i) {
    s += (i % 2 ? "Слово"_cp : "слово"_cp) + stem + std::to_string(i) + " 1 Acute\r\n";
    if (i % 3 == 0) s += "СЛОВО"_cp + stem + std::to_string(i) + " 1 ACUTE\r\n";
  }
  return s;
}

TEST(WriteFailure, LeavesEveryBaseWhole) {
  struct Row {
    const char* name;
    std::function<void(const TempDir& here, const TempDir& there)> op;
    std::string message;  // "PATH" stands for the failing file
    const char* failing;  // its name in `here`
  };
  const Row rows[] = {
      {"plain sort",
       [](const TempDir& h, const TempDir&) {
         opt_base(h.path() + "udbasen", CompareCase::IgnoreCase, Variant::Plain);
       },
       "Cannot create file PATH", "udbasen.bak"},
      {"cached sort",
       [](const TempDir& h, const TempDir&) {
         opt_base(h.path() + "udbasen", CompareCase::IgnoreCase, Variant::Cached);
       },
       "Disk full", "udbasen.txt"},
      {"plain link",
       [](const TempDir& h, const TempDir& t) { link_base(t.path(), h.database(), "udbasen.txt", Variant::Plain); },
       "Disk full", "udbasen.txt"},
      {"cached link",
       [](const TempDir& h, const TempDir& t) { link_base(t.path(), h.database(), "udbasen.txt", Variant::Cached); },
       "Disk full", "udbasen.txt"},
      {"copy over a file",
       [](const TempDir& h, const TempDir& t) { Filecopy(t.file("udbasen.txt"), h.file("udbasen.txt")); },
       "Cannot create file PATH", "udbasen.txt"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir here, there;
    const std::string base = big_base("a");
    here.write_raw("udbasen.txt", base);
    there.write_raw("udbasen.txt", big_base("b"));
    const test::ChildOutcome out = test::run_with_file_size_limit(kLimit, [&] { r.op(here, there); });
    ASSERT_FALSE(out.succeeded);
    EXPECT_EQ(out.message, test::with_path(r.message, here.file(r.failing)));
    EXPECT_EQ(out.path, here.file(r.failing));
    EXPECT_EQ(here.read_raw("udbasen.txt"), base);
    EXPECT_EQ(here.names(), std::set<std::string>{"udbasen.txt"});
  }
}

// Without the limit the same operations succeed: the failures above are the
// limit's doing, not the fixture's.
TEST(WriteFailure, TheSameOperationsSucceedWithoutTheLimit) {
  TempDir here, there;
  here.write_raw("udbasen.txt", big_base("a"));
  there.write_raw("udbasen.txt", big_base("b"));
  const test::ChildOutcome out = test::run_with_file_size_limit(64 * kLimit, [&] {
    opt_base(here.path() + "udbasen", CompareCase::IgnoreCase, Variant::Plain);
    link_base(there.path(), here.database(), "udbasen.txt", Variant::Cached);
  });
  EXPECT_TRUE(out.succeeded) << out.message;
}

}  // namespace
}  // namespace rubrikon::maintenance
