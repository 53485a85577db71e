// rubrikon-cli: the command-line front end over the core, for batch work and scripting.

#include <iostream>

#include <cstdlib>
#include <new>
#include <string>

#include "command.h"
#include "rubrikon/bases/write_lock.h"
#include "rubrikon/database_dir.h"
#include "rubrikon/error.h"
#include "rubrikon/version.h"

using namespace rubrikon;
using namespace rubrikon::cli;

namespace {

void print_help(std::ostream& out) {
  out << "Usage: rubrikon-cli COMMAND [ARGS]\n\n"
         "Converts modern Russian text into Church Slavonic orthography for the\n"
         "Irmologion fonts, and maintains the bases (dictionaries) it works from.\n\n"
         "Commands:\n";
  for (const auto& c : commands()) {
    out << "  " << c.usage << "\n      " << c.summary << "\n";
    if (!c.help.empty()) out << c.help;
  }
  out << "\n" << database_dir_help() << "\nrubrikon-cli COMMAND --help shows one command;\n"
         "rubrikon-cli --version shows the version.\n";
}

// A writer that finds the database locked says so on stderr; how long it
// waits may be set in seconds by RUBRIKON_LOCK_TIMEOUT (default 120).
void set_up_lock_waiting() {
  bases::LockWaiting waiting;
  waiting.notice = [](const std::string& notice) { std::cerr << "rubrikon-cli: " << notice << "\n"; };
  if (const char* t = std::getenv("RUBRIKON_LOCK_TIMEOUT")) {
    char* end = nullptr;
    const double seconds = std::strtod(t, &end);
    if (end != t && seconds >= 0)
      waiting.timeout = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  }
  bases::set_lock_waiting(std::move(waiting));
}

const Command* find(const std::string& name) {
  for (const auto& c : commands())
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  Args args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    print_help(args.empty() ? std::cerr : std::cout);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--version" || args[0] == "-V") {
    std::cout << "rubrikon-cli " << version() << "\n";
    return 0;
  }
  const Command* cmd = find(args[0]);
  if (!cmd) {
    std::cerr << "rubrikon-cli: unknown command '" << args[0] << "' (see rubrikon-cli --help)\n";
    return 2;
  }
  args.erase(args.begin());
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << "Usage: rubrikon-cli " << cmd->usage << "\n" << cmd->summary << "\n" << cmd->help;
    return 0;
  }
  set_up_lock_waiting();
  try {
    return cmd->run(args);
  } catch (const UsageError& e) {
    std::cerr << "rubrikon-cli " << cmd->name << ": " << e.message << "\nUsage: rubrikon-cli "
              << cmd->usage << "\n";
    return 2;
  } catch (const Error& e) {
    std::cerr << "rubrikon-cli " << cmd->name << ": " << e.what() << "\n";
    return 1;
  } catch (const std::bad_alloc&) {
    std::cerr << "rubrikon-cli " << cmd->name << ": not enough memory\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "rubrikon-cli " << cmd->name << ": " << e.what() << "\n";
    return 1;
  }
}
