#include "command.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "rubrikon/database_dir.h"
#include "rubrikon/document.h"

namespace rubrikon::cli {

std::vector<Command>& commands() {
  static std::vector<Command> table;
  return table;
}

bool ParsedArgs::has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(),
                     [&](const auto& o) { return o.first == name; });
}

std::string ParsedArgs::value(std::string_view name, std::string fallback) const {
  for (auto it = options.rbegin(); it != options.rend(); ++it)
    if (it->first == name) return it->second;
  return fallback;
}

ParsedArgs parse_args(const Args& args, const std::vector<std::string>& flags,
                      const std::vector<std::string>& with_value) {
  ParsedArgs out;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options_done || a.size() < 2 || a[0] != '-') {
      out.positional.push_back(a);
      continue;
    }
    if (a == "--") {
      options_done = true;
      continue;
    }
    std::string name = a, value;
    if (auto eq = a.find('='); eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
    }
    const bool takes_value =
        std::find(with_value.begin(), with_value.end(), name) != with_value.end();
    const bool is_flag = std::find(flags.begin(), flags.end(), name) != flags.end();
    if (takes_value) {
      if (a.find('=') == std::string::npos) {
        if (i + 1 >= args.size()) throw UsageError{"option " + name + " needs a value"};
        value = args[++i];
      }
    } else if (!is_flag) {
      throw UsageError{"unknown option " + name};
    }
    out.options.emplace_back(name, value);
  }
  return out;
}

std::string base_dir_option(const ParsedArgs& args) {
  std::string dir = args.value("--base-dir");
  if (dir.empty()) {
    const DatabaseDir found = find_database_dir(std::filesystem::current_path());
    if (!found.copied_from.empty())
      std::cerr << "rubrikon-cli: the current directory holds no bases; made the database "
                << found.path.string() << " as a copy of " << found.copied_from.string() << "\n";
    dir = found.path.string();
  }
  if (dir.back() != '/') dir += '/';
  return dir;
}

const char* const kInputHelp =
    "      --input=HOW     how a plain-text document is read: auto (the default:\n"
    "                      Unicode Church Slavonic when the text is it), unicode-cu\n"
    "                      (Unicode Church Slavonic into the Irmologion encoding) or\n"
    "                      russian (the characters as they are)\n";

namespace {

struct InputReading {
  std::string_view name;
  PlainReading reading;
};

constexpr InputReading kInputReadings[] = {
    {"auto", PlainReading::Detect},
    {"unicode-cu", PlainReading::ChurchSlavonic},
    {"russian", PlainReading::Modern},
};

PlainReading input_reading(const ParsedArgs& args) {
  if (!args.has(kInputOption)) return PlainReading::Detect;
  const std::string value = args.value(kInputOption);
  for (const InputReading& r : kInputReadings)
    if (value == r.name) return r.reading;
  throw UsageError{"--input takes auto, unicode-cu or russian, not '" + value + "'"};
}

}  // namespace

WorkingText load_input(const std::string& path, const ParsedArgs& args) {
  LoadReport report;
  WorkingText text = load_document(path, input_reading(args), &report);
  if (report.church_slavonic)
    std::cerr << path << ": read as Unicode Church Slavonic; " << unicode::describe(report.counts) << "\n";
  for (const auto& bad : report.bad_utf8)
    std::cerr << path << ":" << bad.line << ": a byte sequence that is not UTF-8 (byte " << bad.byte
              << "), kept as U+FFFD\n";
  if (const std::string left_out = describe(report.left_out); !left_out.empty())
    std::cerr << path << ": " << left_out << " (only the body's text is read)\n";
  return text;
}

}  // namespace rubrikon::cli
