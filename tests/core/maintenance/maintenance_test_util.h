#pragma once
// Shared by the maintenance tests beside the shared fixtures: the two
// variants every sort and link runs in, and running an operation in a child
// process whose file-size limit makes its writes fail part way (the tests run
// as root, so permissions stop no write).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/support/child_process.h"
#include "core/support/fixtures.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"
#include "rubrikon/maintenance/status.h"
#include "rubrikon/pass_context.h"

namespace rubrikon::test {

struct VariantRow {
  const char* name;
  maintenance::Variant variant;
};
inline constexpr VariantRow kVariants[] = {{"plain", maintenance::Variant::Plain},
                                           {"cached", maintenance::Variant::Cached}};

// The settings panel's "internal cache" box for a variant.
inline void set_variant(Settings& s, maintenance::Variant v) { s.internal_cache = v == maintenance::Variant::Cached; }

// A message of the system's with "PATH" standing for a file: the message as
// it names `path`.
inline std::string with_path(std::string message, const std::string& path) {
  if (const auto at = message.find("PATH"); at != std::string::npos) message.replace(at, 4, path);
  return message;
}

// How an operation run in a child ended.
struct ChildOutcome {
  bool succeeded = false;
  std::string message;  // rubrikon::Error::message() when it failed
  std::string path;     // rubrikon::Error::path()
};

// Runs `op` in a child process in which no file may grow past `max_bytes`
// (writes beyond fail with EFBIG instead of raising SIGXFSZ).
inline ChildOutcome run_with_file_size_limit(std::size_t max_bytes, const std::function<void()>& op) {
  const ChildResult child = run_in_child([&](int& code) -> std::string {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{max_bytes, max_bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      op();
    } catch (const Error& e) {
      code = 1;
      return e.message() + '\n' + e.path();
    } catch (const std::exception& e) {
      code = 2;
      return std::string("other: ") + e.what() + '\n';
    }
    return "ok";
  });
  ChildOutcome out;
  out.succeeded = child.exited() && child.exit_code == 0;
  if (!out.succeeded) {
    const auto nl = child.report.find('\n');
    out.message = child.report.substr(0, nl);
    if (nl != std::string::npos) out.path = child.report.substr(nl + 1);
  }
  return out;
}

// A base of about `lines` random lines for the differential tests: lines
// like those of the accent base, from a small vocabulary in random letter
// case, so that exact, case-blind and other-field duplicates are common;
// empty lines, a lone LF inside or at the start of a line (a line end of
// its own), a lone CR as a line end, a missing final line end and a final
// end-of-file byte with line ends after it turn up too.
inline std::string generated_base(std::mt19937& rng, std::size_t lines) {
  using cp1251::operator""_cp;
  static const std::vector<std::string> words = {"бог"_cp, "слово"_cp, "ёлка"_cp, "ic", "xристос"_cp, "ВЕРА"_cp, "a"};
  static const std::vector<std::string> types = {"Acute", "grave", "none", "CIRCUMFLEX", ""};
  auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
  auto pick = [&](const std::vector<std::string>& v) {
    return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)];
  };
  std::string out;
  for (std::size_t i = 0; i < lines; ++i) {
    std::string line;
    if (chance(5)) {
      // empty line
    } else if (chance(3)) {
      line = pick(words) + "\n" + pick(words);
    } else if (chance(3)) {
      line = "\n" + pick(words);
    } else {
      line = pick(words);
      if (chance(80)) line += " " + std::to_string(std::uniform_int_distribution<int>(0, 3)(rng));
      if (chance(70)) line += " " + pick(types);
    }
    for (char& c : line) {
      const auto b = static_cast<std::uint8_t>(c);
      if (chance(25)) c = static_cast<char>(chance(50) ? cp1251::upper(b) : cp1251::lower(b));
    }
    out += line;
    if (i + 1 == lines && chance(20)) break;  // no final line end
    out += chance(4) ? "\r" : "\r\n";
  }
  if (chance(8)) out += "\x1A\r\n";
  return out;
}

}  // namespace rubrikon::test
