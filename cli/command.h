#pragma once
// The command table of rubrikon-cli. Each command lives in its own cmd_*.cpp
// and registers itself with a static Registration, so adding a command never
// touches main.cpp; --help is built from the same table.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rubrikon::cli {

using Args = std::vector<std::string>;

struct Command {
  std::string name;
  std::string usage;    // e.g. "copy IN OUT [--cp1251]"
  std::string summary;  // one line for --help
  std::string help;     // the command's options, one per line ("  --x  what it does")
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

}  // namespace rubrikon::cli
