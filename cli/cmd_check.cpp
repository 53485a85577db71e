// check: the lines of the bases that can only give a wrong result, listed so
// that they can be mended; convert passes over them and says how many.

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "command.h"
#include "rubrikon/bases/base_check.h"
#include "rubrikon/cp1251.h"

namespace rubrikon::cli {
namespace {

int check(const Args& raw) {
  const auto args = parse_args(raw, {}, {"--base-dir"});
  if (!args.positional.empty()) throw UsageError{"expected no arguments"};
  const std::shared_ptr<Database> db = open_database(args, DirSpelling::Absolute);
  const auto findings = bases::check_database(*db);
  std::string out;
  for (const auto& f : findings) {
    out += cp1251::to_utf8(f.path);
    if (f.line > 0) out += ":" + std::to_string(f.line);
    out += ": " + cp1251::to_utf8(f.reason) + "\n";
  }
  std::cout << out << std::flush;
  if (findings.empty()) {
    std::cerr << "no wrong lines in the bases of " << db->dir() << "\n";
    return 0;
  }
  // A file that cannot be read is no line of it.
  const auto files = static_cast<std::size_t>(
      std::count_if(findings.begin(), findings.end(), [](const bases::BaseFinding& f) { return f.line == 0; }));
  const std::size_t lines = findings.size() - files;
  if (lines > 0)
    std::cerr << lines << (lines == 1 ? " line" : " lines")
              << " of the bases can only give a wrong result or an error\n";
  if (files > 0) std::cerr << files << (files == 1 ? " file" : " files") << " of the database cannot be read\n";
  return 1;
}

const Registration check_cmd{{"check", "check [--base-dir DIR]",
                              "List every line of the bases that can only give a wrong result (an iat or a\n"
                              "      parallel letter on another letter, an accent type that names no face, a\n"
                              "      title with an empty replacement or its face outside it, a number that is\n"
                              "      none), and every base that cannot be read, as FILE:LINE: why. Exits 1 when\n"
                              "      it finds one; convert and the program pass over such lines.",
                              "      --base-dir DIR  the database directory (default: as rubrikon-cli --help says)\n",
                              check}};

}  // namespace
}  // namespace rubrikon::cli
