// The base-file line conventions: split_lines, split_field, to_int and
// read_lines against a literal reading, and appending through LineWriter to a
// fuzzed file, which must keep every line the file had and add the new ones
// after them, whatever state its end was left in by a hand edit.
//
// A file the readers refuse (an end-of-file byte with text after it, UTF-8)
// must fail every reader and the append with the same error, and the append
// must leave it as it was.
//
// Input: the file's bytes, NUL, the lines to append separated by CR (a line
// the system writes never holds CR, LF or the end-of-file byte 0x1A).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "reference.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/error.h"

using namespace rubrikon;
namespace ref = rubrikon::fuzz::reference;

namespace {

std::string show_lines(const std::vector<std::string>& lines) {
  std::string s = "[";
  for (const auto& l : lines) s += fuzz::show(l) + " ";
  return s + "]";
}

std::vector<std::string> strings(const std::vector<std::string_view>& views) { return {views.begin(), views.end()}; }

void check_fields(const std::string& line) {
  const auto got = bases::split_field(line);
  const auto want = ref::split(line);
  fuzz::check(got.head == want.head && got.rest == want.rest, "split_field of " + fuzz::show(line));

  // Every field of a line as a number: the conversion accepts exactly what a
  // decimal 32-bit integer is, and its error carries the text, path and line.
  for (std::string_view text : {got.head, got.rest, std::string_view(line)}) {
    const auto want_value = ref::integer(text);
    try {
      const std::int32_t value = bases::to_int(text, "base.txt", 7);
      fuzz::check(want_value && *want_value == value, "to_int(" + fuzz::show(text) + ") gave " + std::to_string(value));
    } catch (const Error& e) {
      fuzz::check(!want_value, "to_int(" + fuzz::show(text) + ") refused a valid integer");
      fuzz::check(e.message() == "'" + std::string(text) + "' is not a valid integer value" && e.path() == "base.txt" &&
                      e.line() == 7,
                  "to_int's error: " + std::string(e.what()));
    }
  }
}

std::vector<std::string> new_lines_of(std::string_view part) {
  std::vector<std::string> lines;
  if (part.empty()) return lines;
  std::string line;
  for (char c : part) {
    if (c == '\r') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\x1A' && c != '\n') {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const auto parts = fuzz::split_parts({reinterpret_cast<const char*>(bytes), size}, 2);
  const std::string_view data = parts[0];

  const auto& scratch = fuzz::ScratchDir::get();
  if (const auto error = ref::file_error(data)) {
    scratch.write("lines.txt", data);
    const std::string path = scratch.file("lines.txt");
    const auto refused = [&](const char* what, auto&& call, const std::string& named) {
      try {
        call();
        fuzz::fail(std::string(what) + " read " + fuzz::show(data) + ", which is refused: " + error->message);
      } catch (const Error& e) {
        fuzz::check(e.message() == error->message && e.path() == named && e.line() == error->line,
                    std::string(what) + " of " + fuzz::show(data) + " failed with " + e.what() + ", not with " +
                        error->message + " at line " + std::to_string(error->line));
      }
    };
    refused(
        "split_lines", [&] { bases::split_lines(data, "base.txt"); }, "base.txt");
    refused(
        "read_lines", [&] { bases::read_lines(path); }, path);
    refused(
        "appending", [&] { bases::append_lines(path, new_lines_of(parts[1])); }, path);
    fuzz::check(scratch.read("lines.txt") == data, "a refused append changed the file");
    return 0;
  }

  const auto want = ref::lines_of(data);
  const auto got = strings(bases::split_lines(data));
  fuzz::check(got == want, "split_lines: " + show_lines(got) + ", literally " + show_lines(want));
  for (std::size_t i = 0; i < want.size() && i < 16; ++i) check_fields(want[i]);

  // The same through a file.
  scratch.write("lines.txt", data);
  const auto file = bases::read_lines(scratch.file("lines.txt"));
  fuzz::check(strings(file.lines) == want, "read_lines differs from split_lines");

  // Appending keeps what a reader saw and adds exactly the new lines.
  const auto added = new_lines_of(parts[1]);
  bases::append_lines(scratch.file("lines.txt"), added);
  std::vector<std::string> expected = want;
  expected.insert(expected.end(), added.begin(), added.end());
  const std::string after = scratch.read("lines.txt");
  const auto reread = ref::lines_of(after);
  fuzz::check(reread == expected, "after appending " + show_lines(added) + " to " + fuzz::show(data) + " the file is " +
                                      fuzz::show(after) + ", read as " + show_lines(reread));
  if (added.empty())
    fuzz::check(after == data, "appending no line changed the file to " + fuzz::show(after));
  else
    fuzz::check(after.ends_with("\r\n"), "an appended file ends without CR LF");
  return 0;
}
