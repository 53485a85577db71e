#include "rubrikon/database_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/support/fixtures.h"
#include "rubrikon/error.h"

namespace rubrikon {
namespace {

namespace fs = std::filesystem;

// A folder's files and their bytes; nullopt when the folder is not there.
using Files = std::map<std::string, std::string>;

void put(const fs::path& dir, const Files& files) {
  fs::create_directories(dir);
  for (const auto& [name, bytes] : files) std::ofstream(dir / name, std::ios::binary) << bytes;
}

std::optional<Files> contents(const fs::path& dir) {
  if (!fs::is_directory(dir)) return std::nullopt;
  Files files;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

const Files kInstalled = {{"udbasen.txt", "new 1 Acute\r\n"}, {"korbasen.txt", "root\r\n"}, {"titbasen.txt", ""}};
const Files kUsers = {{"udbasen.txt", "old 2 Grave\r\n"}};

struct Case {
  const char* name;
  std::optional<Files> start, user, installed;  // nullopt: the folder is missing
  const char* chosen;                           // "start" or "user"
  bool copied;
  std::optional<Files> user_after;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FindDatabaseDir : public ::testing::TestWithParam<Case> {};

TEST_P(FindDatabaseDir, ChoosesAndMakesTheUsersDatabase) {
  const Case& c = GetParam();
  test::TempDir tmp;
  const fs::path root = tmp.path(), start = root / "start", user = root / "data" / "rubrikon" / "base",
                 installed = root / "share" / "rubrikon" / "base";
  if (c.start) put(start, *c.start);
  if (c.user) put(user, *c.user);
  if (c.installed) put(installed, *c.installed);

  const DatabaseDir d = find_database_dir(start, user, installed);
  EXPECT_EQ(d.path, std::string(c.chosen) == "user" ? user : start);
  EXPECT_EQ(d.source, std::string(c.chosen) == "user" ? DatabaseDir::Source::UserDir : DatabaseDir::Source::StartDir);
  EXPECT_EQ(d.copied_from, c.copied ? installed : fs::path());
  EXPECT_EQ(contents(user), c.user_after);
  // The installed database and the start directory are only read.
  EXPECT_EQ(contents(installed), c.installed);
  EXPECT_EQ(contents(start), c.start);
  // No half-made copy is left beside the user's database.
  if (fs::exists(user.parent_path())) {
    for (const auto& e : fs::directory_iterator(user.parent_path())) {
      EXPECT_FALSE(e.path().filename().string().starts_with(".rubrikon-")) << e.path();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindDatabaseDir,
    ::testing::Values(
        Case{"start_with_bases_wins", Files{{"fbasen.txt", ""}}, kUsers, kInstalled, "start", false, kUsers},
        Case{"users_database_is_used_and_never_merged", Files{}, kUsers, kInstalled, "user", false, kUsers},
        Case{"first_start_copies_the_installed_database", Files{{"prom.txt", "x 1\r\n"}}, std::nullopt, kInstalled,
             "user", true, kInstalled},
        Case{"users_folder_without_bases_is_filled_and_keeps_its_files", Files{},
             Files{{"notes.txt", "mine"}, {"korbasen.txt", "my roots\r\n"}}, kInstalled, "user", true,
             Files{{"notes.txt", "mine"},
                   {"korbasen.txt", "my roots\r\n"},
                   {"udbasen.txt", "new 1 Acute\r\n"},
                   {"titbasen.txt", ""}}},
        Case{"an_empty_users_folder_gets_the_whole_copy", Files{}, Files{}, kInstalled, "user", true, kInstalled},
        Case{"a_copy_a_kill_cut_short_is_finished", Files{},
             Files{{".rubrikon-copying", ""}, {"notes.txt", "mine"}, {"korbasen.txt", "root\r\n"}}, kInstalled, "user",
             true,
             Files{{"notes.txt", "mine"},
                   {"korbasen.txt", "root\r\n"},
                   {"udbasen.txt", "new 1 Acute\r\n"},
                   {"titbasen.txt", ""}}},
        Case{"nothing_installed_leaves_the_start_directory", Files{}, std::nullopt, std::nullopt, "start", false,
             std::nullopt},
        Case{"installed_folder_without_bases_is_not_copied", Files{}, std::nullopt, Files{{"korbasen.txt", "r"}},
             "start", false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts at the same moment, the user's folder there but empty (or missing):
// each finds the whole copy, never a part of it; and what a start killed
// while it copied left beside the folder is removed by the next.
TEST(FindDatabaseDirRaces, StartsAtOnceEachSeeTheWholeCopy) {
  for (const bool folder_made : {true, false}) {
    test::TempDir tmp;
    const fs::path root = tmp.path(), start = root / "start", user = root / "data" / "rubrikon" / "base",
                   installed = root / "share";
    Files many = kInstalled;
    // Bases large enough that a copy takes a while.
    for (const char* name : {"iatbasen.txt", "wbasen.txt", "sbasen.txt", "vbasen.txt", "fbasen.txt", "titbase2.txt"})
      many[name] = std::string(2 << 20, 'x');
    put(installed, many);
    put(start, {});
    if (folder_made) fs::create_directories(user);
    put(user.parent_path() / ".rubrikon-base-Ab12Cd", {{"udbasen.txt", "half"}});  // a killed start's
    std::vector<pid_t> children;
    for (int i = 0; i < 6; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        int rc = 0;
        try {
          const DatabaseDir d = find_database_dir(start, user, installed);
          if (d.path != user || contents(user) != std::optional<Files>(many)) rc = 1;
        } catch (...) {
          rc = 2;
        }
        ::_exit(rc);
      }
      children.push_back(pid);
    }
    for (const pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << (folder_made ? "empty folder" : "no folder") << ": a start saw " << WEXITSTATUS(status);
    }
    EXPECT_EQ(contents(user), std::optional<Files>(many));
    for (const auto& e : fs::directory_iterator(user.parent_path()))
      EXPECT_FALSE(e.path().filename().string().starts_with(".rubrikon-")) << e.path();
  }
}

// The temporary of a start killed while it copied, when another start made
// the database since: removed by a later start, the database untouched.
TEST(FindDatabaseDirRaces, AKilledCopysTemporaryIsRemovedLater) {
  test::TempDir tmp;
  const fs::path root = tmp.path(), user = root / "data" / "rubrikon" / "base";
  put(root / "start", {});
  put(user, kUsers);
  put(user.parent_path() / ".rubrikon-base-Zz99Yy", {{"udbasen.txt", "half"}});
  put(user.parent_path() / ".rubrikon-base-notes", {{"x", "y"}});  // no name a copy takes: kept
  EXPECT_EQ(find_database_dir(root / "start", user, root / "share").path, user);
  EXPECT_FALSE(fs::exists(user.parent_path() / ".rubrikon-base-Zz99Yy"));
  EXPECT_TRUE(fs::exists(user.parent_path() / ".rubrikon-base-notes"));
  EXPECT_EQ(contents(user), std::optional<Files>(kUsers));
}

TEST(FindDatabaseDirErrors, AFailedCopyNamesTheFolderAndLeavesNoDatabase) {
  test::TempDir tmp;
  const fs::path root = tmp.path(), installed = root / "installed";
  put(installed, kInstalled);
  put(root / "start", {});
  // A plain file where the user's data folder should be.
  std::ofstream(root / "data") << "not a folder";
  const Error e =
      test::error_from([&] { find_database_dir(root / "start", root / "data" / "rubrikon" / "base", installed); },
                       "the copy went through a file");
  EXPECT_EQ(e.path(), (root / "data" / "rubrikon").string()) << e.what();
  EXPECT_FALSE(e.message().empty());
}

TEST(HoldsBases, OnlyABaseFileCounts) {
  test::TempDir tmp;
  const fs::path d = tmp.path();
  EXPECT_FALSE(holds_bases(d / "missing"));
  put(d, {{"prom.txt", "x 1\r\n"}, {"korbasen.txt", "r\r\n"}});
  EXPECT_FALSE(holds_bases(d)) << "lists and the root base are not a database";
  fs::create_directory(d / "udbasen.txt");
  EXPECT_FALSE(holds_bases(d)) << "a folder named like a base";
  put(d, {{"titbase2.txt", ""}});
  EXPECT_TRUE(holds_bases(d));
}

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserDatabaseDir, FollowsTheXdgRules) {
  struct Row {
    const char* xdg;
    const char* home;
    const char* want;
  };
  const Row rows[] = {
      {"/data/x", "/home/u", "/data/x/rubrikon/base"},
      {nullptr, "/home/u", "/home/u/.local/share/rubrikon/base"},
      {"", "/home/u", "/home/u/.local/share/rubrikon/base"},
      // A relative XDG_DATA_HOME is to be ignored.
      {"rel/data", "/home/u", "/home/u/.local/share/rubrikon/base"},
      {nullptr, nullptr, ""},
  };
  for (const Row& r : rows) {
    ScopedEnv xdg("XDG_DATA_HOME", r.xdg), home("HOME", r.home);
    EXPECT_EQ(user_database_dir(), fs::path(r.want))
        << (r.xdg ? r.xdg : "(unset)") << " " << (r.home ? r.home : "(unset)");
  }
}

}  // namespace
}  // namespace rubrikon
