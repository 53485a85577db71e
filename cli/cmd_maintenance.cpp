// Base maintenance: removing duplicate lines, merging another directory's
// bases, and the root and suffix analysis of a document's words.

#include <sys/stat.h>

#include <iostream>
#include <string>
#include <string_view>

#include "command.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/error.h"
#include "rubrikon/maintenance/korni.h"
#include "rubrikon/maintenance/link_bases.h"
#include "rubrikon/maintenance/sort_bases.h"

namespace rubrikon::cli {
namespace {

constexpr std::string_view kBaseDirHelp =
    "      --base-dir DIR  the database directory (default: as rubrikon-cli --help says)\n";
constexpr std::string_view kNoCacheHelp =
    "      --no-cache      work through files instead of the in-memory copy of each base\n";

// The system's messages separate their lines by CR alone; a terminal wants
// LF. A message whose last line has no CR still ends its output line.
void print_message(std::string_view message) {
  std::string out(message);
  for (char& c : out)
    if (c == '\r') c = '\n';
  // The empty test comes first because back() needs at least one character. "a\rb" leaves as
  // "a\nb\n", "a\r" gains nothing more, and an empty message prints a single blank line.
  if (out.empty() || out.back() != '\n') out += '\n';
  std::cout << out;
}

// Shared by sort and link. The option is negative, so the cache is on unless --no-cache was given.
void apply_cache_option(const ParsedArgs& args, Settings& settings) {
  settings.internal_cache = !args.has("--no-cache");
}

int sort(const Args& raw) {
  const auto args = parse_args(raw, {"--no-cache"}, {"--base-dir"});
  if (!args.positional.empty()) throw UsageError{"unexpected argument " + args.positional[0]};
  Settings settings;
  apply_cache_option(args, settings);
  // The temporary shared_ptr lives to the end of the whole expression, so the database outlasts
  // both the sort and the printing of its report.
  print_message(maintenance::sort_bases(*open_database(args), settings));
  return 0;
}

int link(const Args& raw) {
  const auto args = parse_args(raw, {"--no-cache"}, {"--base-dir"});
  if (args.positional.size() != 1) throw UsageError{"expected one SOURCE_DIR"};
  std::string link_dir = args.positional[0];
  // Missing bases in the source directory are passed over silently, so a
  // mistyped directory would otherwise report "Nothing linked".
  struct stat st {};
  // stat follows symbolic links, so a link to a directory is accepted, while a plain file is
  // refused like a missing path. An empty argument fails here too, which is what lets the next
  // line call back().
  if (::stat(link_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw Error("File not found", link_dir);
  if (link_dir.back() != '/') link_dir += '/';
  Settings settings;
  apply_cache_option(args, settings);
  // The source directory has been checked by now, so a mistyped one stops the command before the
  // target database is looked for.
  print_message(maintenance::link_bases(link_dir, *open_database(args), settings));
  return 0;
}

int korni(const Args& raw) {
  const auto args = parse_args(raw, {}, {"--base-dir", kInputOption});
  if (args.positional.size() != 1) throw UsageError{"expected one DOCUMENT"};
  const WorkingText text = load_input(args.positional[0], args);
  PassContext ctx;
  // The document is loaded first, so one that can't be read is reported without the database being
  // looked for. The context shares ownership, which keeps the database alive for the whole
  // analysis.
  ctx.database = open_database(args);
  // Each analysis is printed as the callback receives it, so what came out before a later failure
  // stays printed. The word itself, the first argument, is not used.
  maintenance::korni(text, ctx, [](std::string_view, const maintenance::Sostav& sostav) {
    print_message(cp1251::to_utf8(maintenance::format_sostav(sostav)));
  });
  return 0;
}

// Registered during static initialisation. Within this file the commands enter the table in the
// order of these definitions, and --help lists them in table order.
const Registration sort_cmd{{"sort", "sort [--base-dir DIR] [--no-cache]",
                             "Remove the duplicate lines (case ignored) of the eight bases, keeping the first\n"
                             "      of each, and print how many lines each base lost.",
                             std::string(kBaseDirHelp) + std::string(kNoCacheHelp), sort}};

const Registration link_cmd{{"link", "link SOURCE_DIR [--base-dir DIR] [--no-cache]",
                             "Add to each base the lines of the same-named base in SOURCE_DIR that it lacks,\n"
                             "      and print how many lines each base received.",
                             std::string(kBaseDirHelp) + std::string(kNoCacheHelp), link}};

// One operand of + has to be a std::string, hence the conversion of the string_view; kInputHelp is
// a plain C string and can be appended as it is.
const Registration korni_cmd{{"korni", "korni DOCUMENT [--base-dir DIR] [--input=HOW]",
                              "Print the analysis of each word of a document: prefix, an empty line, root,\n"
                              "      one line per suffix, the rest, an empty line.",
                              std::string(kBaseDirHelp) + kInputHelp, korni}};

}  // namespace
}  // namespace rubrikon::cli
