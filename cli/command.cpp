#include "command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "rubrikon/database_dir.h"
#include "rubrikon/document.h"
#include "rubrikon/error.h"
#include "rubrikon/file_io.h"

namespace rubrikon::cli {

std::vector<Command>& commands() {
  static std::vector<Command> table;
  return table;
}

bool ParsedArgs::has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.first == name; });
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
    const bool takes_value = std::find(with_value.begin(), with_value.end(), name) != with_value.end();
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

namespace {

DatabaseDir database_dir_option(const ParsedArgs& args) {
  const std::string dir = args.value("--base-dir");
  if (!dir.empty()) return {dir, DatabaseDir::Source::Given, {}};
  const DatabaseDir found = find_database_dir(std::filesystem::current_path());
  if (!found.copied_from.empty())
    std::cerr << "rubrikon-cli: the current directory holds no bases; made the database " << found.path.string()
              << " as a copy of " << found.copied_from.string() << "\n";
  return found;
}

}  // namespace

std::string base_dir_option(const ParsedArgs& args) {
  std::string dir = database_dir_option(args).path.string();
  if (dir.back() != '/') dir += '/';
  return dir;
}

std::shared_ptr<Database> open_database(const ParsedArgs& args, DirSpelling spelling) {
  DatabaseDir found = database_dir_option(args);
  if (spelling == DirSpelling::Absolute) found.path = std::filesystem::absolute(found.path).lexically_normal();
  return std::make_shared<Database>(found);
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

namespace {

// Standard output as the commands write it: buffered here and written with
// write(2), so that the reason of a failed write (a full disk, a closed
// pipe) is kept for the message, which a stream's failbit alone loses.
class StandardOutput : public std::streambuf {
 public:
  StandardOutput() { setp(buffer_, buffer_ + sizeof buffer_); }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    const char* p = pbase();
    while (p < pptr()) {
      const ssize_t n = ::write(STDOUT_FILENO, p, static_cast<std::size_t>(pptr() - p));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (error_ == 0) error_ = n < 0 ? errno : EIO;
        setp(buffer_, buffer_ + sizeof buffer_);
        return false;
      }
      p += n;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0;
  }
  char buffer_[1 << 14];
  int error_ = 0;
};

StandardOutput& standard_output() {
  // Never destroyed: std::cout is flushed at exit, after function statics go.
  static StandardOutput* out = new StandardOutput;
  return *out;
}

}  // namespace

void use_checked_standard_output() { std::cout.rdbuf(&standard_output()); }

void check_standard_output() {
  std::cout.flush();
  const int e = standard_output().error();
  if (e == 0 && std::cout) return;
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
  const bool closed = flags < 0 || (flags & O_ACCMODE) == O_RDONLY;
  throw Error(closed   ? std::string("closed")
              : e != 0 ? io_error_text(e)
                       : std::string("a write failed"),
              "standard output");
}

WorkingText load_input(const std::string& path, const ParsedArgs& args) {
  LoadReport report;
  WorkingText text = load_input(path, args, report);
  say_loaded(path, report);
  return text;
}

WorkingText load_input(const std::string& path, const ParsedArgs& args, LoadReport& report) {
  return load_document(path, input_reading(args), &report);
}

void say_loaded(const std::string& path, const LoadReport& report) {
  if (report.church_slavonic)
    std::cerr << path << ": read as Unicode Church Slavonic; " << unicode::describe(report.counts) << "\n";
  for (const auto& bad : report.bad_utf8)
    std::cerr << path << ":" << bad.line << ": a byte sequence that is not UTF-8 (byte " << bad.byte
              << "), kept as U+FFFD\n";
  if (const std::string left_out = describe(report.left_out); !left_out.empty())
    std::cerr << path << ": " << left_out << " (only the body's text is read)\n";
}

}  // namespace rubrikon::cli

namespace rubrikon::cli {

const std::vector<std::string> kPageFlags = {"--body"};
const std::vector<std::string> kPageValues = {"--font", "--drop-cap"};
const char* const kPageHelp =
    "      --font FAMILY   the Church Slavonic font the page names (default: Ponomar)\n"
    "      --drop-cap N    the first letter of paragraph N (from 1) as a drop cap\n"
    "                      (.odt and .tex)\n"
    "      --body          .tex: the paragraphs alone, for \\input, without the preamble\n";

unicode::PageOptions page_options(const ParsedArgs& args) {
  unicode::PageOptions o;
  if (args.has("--font")) {
    o.font = args.value("--font");
    if (!unicode::is_page_font_name(o.font))
      throw UsageError{
          "--font takes a font family name without \" \\ { } < > & % # $ ^ ~ : ; , "
          "or blanks at its ends, not '" +
          o.font + "'"};
  }
  if (args.has("--drop-cap")) {
    const std::string v = args.value("--drop-cap");
    int n = 0;
    bool ok = !v.empty() && v.size() <= 9;
    for (const char c : v) {
      if (c < '0' || c > '9')
        ok = false;
      else
        n = n * 10 + (c - '0');
    }
    if (!ok || n < 1) throw UsageError{"--drop-cap takes a paragraph number from 1, not '" + v + "'"};
    o.drop_cap_paragraph = n;
  }
  if (args.has("--body")) o.tex_form = unicode::TexForm::Body;
  return o;
}

void write_page(const WorkingText& text, const std::string& path, unicode::PageFormat format, const ParsedArgs& args,
                std::string_view title) {
  write_file_atomically(path, unicode::page_bytes(text, format, page_options(args), title));
}

bool has_extension(std::string_view path, std::string_view extension) {
  if (path.size() < extension.size()) return false;
  const std::string_view tail = path.substr(path.size() - extension.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != extension[i]) return false;
  }
  return true;
}

}  // namespace rubrikon::cli
