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
using test::ScratchDir;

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
    std::function<void(const ScratchDir& here, const ScratchDir& there)> op;
    std::string message;  // "PATH" stands for the failing file
    const char* failing;  // its name in `here`
  };
  const Row rows[] = {
      {"plain sort", [](const ScratchDir& h, const ScratchDir&) {
         opt_base(h.dir() + "udbasen", CompareCase::IgnoreCase, Variant::Plain);
       }, "Cannot create file PATH", "udbasen.bak"},
      {"cached sort", [](const ScratchDir& h, const ScratchDir&) {
         opt_base(h.dir() + "udbasen", CompareCase::IgnoreCase, Variant::Cached);
       }, "I/O error 27", "udbasen.txt"},
      {"plain link", [](const ScratchDir& h, const ScratchDir& t) {
         link_base(t.dir(), h.dir(), "udbasen.txt", Variant::Plain);
       }, "I/O error 27", "udbasen.txt"},
      {"cached link", [](const ScratchDir& h, const ScratchDir& t) {
         link_base(t.dir(), h.dir(), "udbasen.txt", Variant::Cached);
       }, "I/O error 27", "udbasen.txt"},
      {"copy over a file", [](const ScratchDir& h, const ScratchDir& t) {
         Filecopy(t.file("udbasen.txt"), h.file("udbasen.txt"));
       }, "Cannot create file PATH", "udbasen.txt"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ScratchDir here, there;
    const std::string base = big_base("a");
    here.write("udbasen.txt", base);
    there.write("udbasen.txt", big_base("b"));
    const test::ChildOutcome out = test::run_with_file_size_limit(kLimit, [&] { r.op(here, there); });
    ASSERT_FALSE(out.succeeded);
    std::string want = r.message;
    if (auto at = want.find("PATH"); at != std::string::npos) want.replace(at, 4, here.file(r.failing));
    EXPECT_EQ(out.message, want);
    EXPECT_EQ(out.path, here.file(r.failing));
    EXPECT_EQ(here.read("udbasen.txt"), base);
    EXPECT_EQ(here.names(), std::set<std::string>{"udbasen.txt"});
  }
}

// Without the limit the same operations succeed: the failures above are the
// limit's doing, not the fixture's.
TEST(WriteFailure, TheSameOperationsSucceedWithoutTheLimit) {
  ScratchDir here, there;
  here.write("udbasen.txt", big_base("a"));
  there.write("udbasen.txt", big_base("b"));
  const test::ChildOutcome out = test::run_with_file_size_limit(64 * kLimit, [&] {
    opt_base(here.dir() + "udbasen", CompareCase::IgnoreCase, Variant::Plain);
    link_base(there.dir(), here.dir(), "udbasen.txt", Variant::Cached);
  });
  EXPECT_TRUE(out.succeeded) << out.message;
}

}  // namespace
}  // namespace rubrikon::maintenance
