#pragma once
// Which database directory a front end works in. The directory it is started
// in wins when it holds bases; otherwise the user's own database in the XDG
// data directory, made on first use as a copy of the database installed with
// the program. The program and rubrikon-cli (without --base-dir) both ask here.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace rubrikon {

// A directory "holds bases" when any of these is a file in it.
inline constexpr std::array<std::string_view, 8> kDatabaseBases = {"udbasen.txt",  "iatbasen.txt", "fbasen.txt",
                                                                   "vbasen.txt",   "wbasen.txt",   "sbasen.txt",
                                                                   "titbasen.txt", "titbase2.txt"};

bool holds_bases(const std::filesystem::path& dir);

// $XDG_DATA_HOME/rubrikon/base, or $HOME/.local/share/rubrikon/base when
// XDG_DATA_HOME is unset, empty or relative (as the XDG rules say); empty when
// neither variable helps.
std::filesystem::path user_database_dir();

// The database installed with the program: share/rubrikon/base beside the
// bin/ folder the running program is in.
std::filesystem::path installed_database_dir();

struct DatabaseDir {
  // Given: named by the user (--base-dir, the program's database box).
  enum class Source { StartDir, UserDir, Given };
  std::filesystem::path path;  // the directory to work in
  Source source = Source::StartDir;
  // The user's database was made by this call, as a copy of this directory.
  std::filesystem::path copied_from;
};

// `start` when it holds bases; else `user` when it holds bases; else `user`
// made as a copy of `installed` when that holds bases; else `start` (whose
// missing bases the first conversion then reports). An existing user database
// is never changed, however new the installed one. The copy is made in a
// temporary folder beside `user` and renamed into place, so an interrupted
// copy is never taken for a database. Throws Error naming the file when the
// copy fails.
DatabaseDir find_database_dir(const std::filesystem::path& start, const std::filesystem::path& user,
                              const std::filesystem::path& installed);

// The same with user_database_dir() and installed_database_dir().
DatabaseDir find_database_dir(const std::filesystem::path& start);

// One line for --help and the like: where the bases are looked for.
std::string database_dir_help();

}  // namespace rubrikon
