// The grab command: the base grabber without its window. It prints the two
// record lists and, when asked, adds them to the bases the way the window's
// two "Add to base" buttons do, then sorts the two bases as closing the
// window would.

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "command.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/write_lock.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/error.h"
#include "rubrikon/grabber/add_to_base.h"
#include "rubrikon/grabber/grabbing.h"
#include "rubrikon/maintenance/sort_bases.h"
#include "rubrikon/pass_context.h"

namespace rubrikon::cli {
namespace {

// The window's record lists begin with an empty line, which addtobase skips;
// the command's lists get the same first line so that every record is added.
std::vector<std::string> as_window_list(const std::vector<std::string>& records) {
  std::vector<std::string> list{""};
  list.insert(list.end(), records.begin(), records.end());
  return list;
}

void print_report(const std::string& report) {
  std::string text = report;
  for (char& c : text)
    if (c == '\r') c = '\n';
  std::cerr << cp1251::to_utf8(text);
}

int grab(const Args& raw) {
  const auto args = parse_args(raw, {"--none", "--add"}, {"--base-dir", kInputOption});
  if (args.positional.size() != 1) throw UsageError{"expected one DOCUMENT"};

  const WorkingText text = load_input(args.positional[0], args);
  const grabber::Grabbed records =
      grabber::grabbing(text, args.has("--none") ? grabber::NoneAccents::Record : grabber::NoneAccents::Skip);

  std::string out;
  for (const auto& line : records.accent) out += cp1251::to_utf8(line) + '\n';
  out += "--\n";
  for (const auto& line : records.iat) out += cp1251::to_utf8(line) + '\n';
  std::cout << out << std::flush;
  // The lines are added only once they were printed whole.
  check_standard_output();

  if (!args.has("--add")) return 0;
  const std::shared_ptr<Database> db = open_database(args);
  const std::string accent_base = db->path(bases::kAccentBase);
  const std::string iat_base = db->path(bases::kIatBase);
  // Both bases are checked before either is touched, so that a wrong
  // directory, or one that lacks a base, is not left half updated.
  for (const std::string& base : {accent_base, iat_base})
    if (!std::filesystem::is_regular_file(base)) throw Error(io_error_text(ENOENT), base);

  // One hold of the lock for the adding and the sort after it: no other
  // writer comes between, and both bases get their lines or neither does.
  const bases::WriteLock lock(*db, "grab --add");
  const auto accent_lines = grabber::records_to_add(as_window_list(records.accent));
  const auto iat_lines = grabber::records_to_add(as_window_list(records.iat));
  // The duplicate removal belongs to the adding: should it fail, both bases
  // are put back as they were, so that a retry does not add the lines twice.
  const Settings settings;  // internal_cache is on, as at program start
  std::string report;
  bases::append_all({{accent_base, accent_lines}, {iat_base, iat_lines}},
                    [&] { report = maintenance::sort_grabbed_bases(*db, settings); });
  std::cerr << accent_lines.size() << " lines added to " << accent_base << "\n"
            << iat_lines.size() << " lines added to " << iat_base << "\n";
  print_report(report);
  return 0;
}

const Registration grab_cmd{
    {"grab", "grab DOCUMENT [--base-dir DIR] [--none] [--add] [--input=HOW]",
     "Read the accents and iats of a hand-accented document as base lines: the accent\n"
     "      lines (WORD POSITION TYPE), a line \"--\", then the iat lines (WORD POSITION).",
     "      --none      also a line \"WORD 1 none\" for each unaccented word of more\n"
     "                  than three letters\n"
     "      --add       append the lines to udbasen.txt and iatbasen.txt, then remove\n"
     "                  the duplicate lines of both bases\n"
     "      --base-dir  the database directory for --add (default: as rubrikon-cli --help says)\n" +
         std::string(kInputHelp),
     grab}};

}  // namespace
}  // namespace rubrikon::cli
