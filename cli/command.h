#pragma once
// The command table of rubrikon-cli. Each command lives in its own cmd_*.cpp
// and registers itself with a static Registration, so adding a command never
// touches main.cpp; --help is built from the same table.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rubrikon/database.h"
#include "rubrikon/document.h"
#include "rubrikon/working_text.h"

namespace rubrikon::cli {

using Args = std::vector<std::string>;

struct Command {
  std::string name;
  std::string usage;                    // e.g. "copy IN OUT [--cp1251]"
  std::string summary;                  // one line for --help
  std::string help;                     // the command's options, one per line ("  --x  what it does")
  std::function<int(const Args&)> run;  // returns the exit code
};

std::vector<Command>& commands();

struct Registration {
  explicit Registration(Command c) { commands().push_back(std::move(c)); }
};

// Thrown by commands for a wrong call; main prints it with the usage line.
struct UsageError {
  std::string message;
};

// Splits args into positionals and options. `with_value` lists the options
// that take a value ("--base-dir"); any other "--x" is a flag. An option not in
// `known` is a UsageError.
struct ParsedArgs {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;
  bool has(std::string_view name) const;
  std::string value(std::string_view name, std::string fallback = {}) const;
};
ParsedArgs parse_args(const Args& args, const std::vector<std::string>& flags,
                      const std::vector<std::string>& with_value);

// The database directory from --base-dir, else the one find_database_dir
// chooses for the current directory; ending in '/'.
std::string base_dir_option(const ParsedArgs& args);

// The database of base_dir_option, opened. With DirSpelling::Absolute its
// directory is made absolute, so that every error names the full path of its
// file; AsGiven keeps it as typed (the reports of sort and link show it).
enum class DirSpelling { AsGiven, Absolute };
std::shared_ptr<Database> open_database(const ParsedArgs& args, DirSpelling spelling = DirSpelling::AsGiven);

// --input=auto|unicode-cu|russian: how every command that loads a document
// reads a plain-text one. The help line is kInputHelp.
inline constexpr const char* kInputOption = "--input";
extern const char* const kInputHelp;

// Loads a document as --input says. A document read as Unicode Church
// Slavonic is said on stderr, with what the 8-bit encoding could not say.
WorkingText load_input(const std::string& path, const ParsedArgs& args);
// The same, keeping in `report` what load_input says, for say_loaded() to
// say later: a document loaded on another thread is said in its turn.
WorkingText load_input(const std::string& path, const ParsedArgs& args, LoadReport& report);
void say_loaded(const std::string& path, const LoadReport& report);

// Flushes standard output and throws Error naming it when a write to it
// failed (a full disk, a closed pipe, standard output closed): a command's
// output is its result, and losing it is never a success. Called by main
// after every command, and by a command before it changes any file on the
// strength of what it printed.
void check_standard_output();
// Points std::cout at the buffer check_standard_output() asks; main calls it first.
void use_checked_standard_output();

}  // namespace rubrikon::cli

#include "rubrikon/unicode/page_export.h"

namespace rubrikon::cli {

// The options of the Unicode pages (export, and convert into a page):
// --font FAMILY, --drop-cap N, --body. kPageFlags and kPageValues go to
// parse_args; the help lines are kPageHelp.
extern const std::vector<std::string> kPageFlags;
extern const std::vector<std::string> kPageValues;
extern const char* const kPageHelp;
unicode::PageOptions page_options(const ParsedArgs& args);

// Writes `text` to `path` in `format`, as page_options(args) says; an HTML
// page takes the title `title`.
void write_page(const WorkingText& text, const std::string& path, unicode::PageFormat format, const ParsedArgs& args,
                std::string_view title);

// Whether `path` ends in `extension` (".docx"), in any letter case.
bool has_extension(std::string_view path, std::string_view extension);

}  // namespace rubrikon::cli
