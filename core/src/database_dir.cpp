#include "rubrikon/database_dir.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "rubrikon/error.h"
#include "rubrikon/file_io.h"

namespace rubrikon {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::error_code& ec, const fs::path& path) {
  throw Error(io_error_text(ec.value()), path.string());
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The regular files of `dir`, sorted, so the copy is made in a fixed order.
std::vector<fs::path> files_of(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) files.push_back(it->path());
  if (ec) fail(ec, dir);
  std::sort(files.begin(), files.end());
  return files;
}

void copy_files(const fs::path& from, const fs::path& to, bool keep_existing) {
  for (const fs::path& f : files_of(from)) {
    const fs::path target = to / f.filename();
    if (keep_existing && fs::exists(target)) continue;
    write_file_atomically(target.string(), read_file(f.string()));
  }
}

// `user` made as a copy of `installed`.
void make_user_database(const fs::path& user, const fs::path& installed) {
  std::error_code ec;
  const fs::path parent = user.parent_path();
  fs::create_directories(parent, ec);
  if (ec) fail(ec, parent);
  if (fs::exists(user, ec)) {
    // A folder without bases (made by hand, or emptied): fill it, leaving
    // whatever else it holds.
    copy_files(installed, user, true);
    return;
  }
  std::string tmpl = (parent / ".rubrikon-base-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) fail(std::error_code(errno, std::generic_category()), parent);
  const fs::path tmp = tmpl;
  try {
    copy_files(installed, tmp, false);
    fs::rename(tmp, user, ec);
    // Another start made it meanwhile: theirs is as good as ours.
    if (ec && holds_bases(user)) ec.clear();
    if (ec) fail(ec, user);
  } catch (...) {
    fs::remove_all(tmp, ec);
    throw;
  }
  fs::remove_all(tmp, ec);
}

}  // namespace

bool holds_bases(const fs::path& dir) {
  std::error_code ec;
  for (std::string_view name : kDatabaseBases)
    if (fs::is_regular_file(dir / name, ec)) return true;
  return false;
}

fs::path user_database_dir() {
  const std::string xdg = env("XDG_DATA_HOME");
  if (!xdg.empty() && xdg.front() == '/') return fs::path(xdg) / "rubrikon" / "base";
  const std::string home = env("HOME");
  if (!home.empty()) return fs::path(home) / ".local" / "share" / "rubrikon" / "base";
  return {};
}

fs::path installed_database_dir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return (exe.parent_path().parent_path() / "share" / "rubrikon" / "base").lexically_normal();
}

DatabaseDir find_database_dir(const fs::path& start, const fs::path& user, const fs::path& installed) {
  if (holds_bases(start) || user.empty()) return {start, DatabaseDir::Source::StartDir, {}};
  if (holds_bases(user)) return {user, DatabaseDir::Source::UserDir, {}};
  if (installed.empty() || !holds_bases(installed)) return {start, DatabaseDir::Source::StartDir, {}};
  make_user_database(user, installed);
  return {user, DatabaseDir::Source::UserDir, installed};
}

DatabaseDir find_database_dir(const fs::path& start) {
  return find_database_dir(start, user_database_dir(), installed_database_dir());
}

std::string database_dir_help() {
  return "The database directory is the current directory when it holds bases; otherwise the\n"
         "user's database in $XDG_DATA_HOME/rubrikon/base (~/.local/share/rubrikon/base by\n"
         "default), made on first use as a copy of the installed one (share/rubrikon/base\n"
         "beside the program's bin/). An existing user database is never changed by a newer\n"
         "installed one: \"link\" from that directory merges it.\n";
}

}  // namespace rubrikon
