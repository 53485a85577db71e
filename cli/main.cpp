// rubrikon-cli: the command-line front end over the core, for batch work and scripting.

#include <iostream>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "command.h"
#include "man_page.h"
#include "rubrikon/bases/write_lock.h"
#include "rubrikon/database_dir.h"
#include "rubrikon/error.h"
#include "rubrikon/signal_cleanup.h"
#include "rubrikon/version.h"

using namespace rubrikon;
using namespace rubrikon::cli;

namespace {

constexpr std::string_view kDescription =
    "Converts modern Russian text into Church Slavonic orthography for the\n"
    "Irmologion fonts, and maintains the bases (dictionaries) it works from.\n";

constexpr std::string_view kEnvironment =
    "  RUBRIKON_LOCK_TIMEOUT\n"
    "      how many seconds a command that changes the database waits for another\n"
    "      writer of it to finish (default 120; from 0 to 604800, digits with an\n"
    "      optional fraction; empty is the default); any other value is refused\n";

void print_help(std::ostream& out) {
  out << "Usage: rubrikon-cli COMMAND [ARGS]\n\n" << kDescription << "\nCommands:\n";
  for (const auto& c : commands()) {
    out << "  " << c.usage << "\n      " << c.summary << "\n";
    if (!c.help.empty()) out << c.help;
  }
  out << "\n"
      << database_dir_help() << "\nEnvironment:\n"
      << kEnvironment
      << "\nrubrikon-cli COMMAND --help shows one command;\n"
         "rubrikon-cli --version shows the version.\n";
}

// The longest wait RUBRIKON_LOCK_TIMEOUT may ask for: a week.
constexpr double kMaxLockTimeout = 7 * 24 * 3600;

// A writer that finds the database locked says so on stderr; how long it
// waits may be set in seconds by RUBRIKON_LOCK_TIMEOUT (default 120). A value
// that is not a plain number of seconds (digits with an optional fraction,
// at most a week) is refused rather than taken for some other wait.
bool set_up_lock_waiting() {
  bases::LockWaiting waiting;
  waiting.notice = [](const std::string& notice) { std::cerr << "rubrikon-cli: " << notice << "\n"; };
  if (const char* t = std::getenv("RUBRIKON_LOCK_TIMEOUT"); t && *t) {
    const std::string text = t;
    std::size_t i = 0, digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
      ++i;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    const double seconds = digits > 0 && i == text.size() ? std::strtod(text.c_str(), nullptr) : -1;
    if (!(seconds >= 0 && seconds <= kMaxLockTimeout)) {
      std::cerr << "rubrikon-cli: RUBRIKON_LOCK_TIMEOUT is '" << text << "', not a number of seconds from 0 to "
                << static_cast<long>(kMaxLockTimeout) << "\n";
      return false;
    }
    waiting.timeout = std::chrono::milliseconds(std::llround(seconds * 1000));
  }
  bases::set_lock_waiting(std::move(waiting));
  return true;
}

// Standard input, output or error closed by the caller: the first file the
// command opens would get its number, and what it prints would go into that
// file (a base). Each is held by /dev/null opened the wrong way, so that the
// command's writes fail and are reported instead.
void hold_closed_standard_files() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

const Command* find(const std::string& name) {
  for (const auto& c : commands())
    if (c.name == name) return &c;
  return nullptr;
}

int run(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
  hold_closed_standard_files();
  use_checked_standard_output();
  install_signal_cleanup();
  const int rc = run(argc, argv);
  if (rc != 0) return rc;  // said already; a failed write too
  try {
    check_standard_output();  // --help, --version
  } catch (const Error& e) {
    std::cerr << "rubrikon-cli: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

namespace {

int run(int argc, char** argv) {
  Args args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    print_help(args.empty() ? std::cerr : std::cout);
    return args.empty() ? 2 : 0;
  }
  // The manual page the build installs, from the same texts as --help.
  if (args[0] == "--man-page") {
    const std::string database = database_dir_help();
    print_man_page(std::cout, {version(), kDescription, database, kEnvironment});
    return 0;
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
  if (!set_up_lock_waiting()) return 2;
  try {
    const int rc = cmd->run(args);
    check_standard_output();
    return rc;
  } catch (const UsageError& e) {
    std::cerr << "rubrikon-cli " << cmd->name << ": " << e.message << "\nUsage: rubrikon-cli " << cmd->usage << "\n";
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

}  // namespace
