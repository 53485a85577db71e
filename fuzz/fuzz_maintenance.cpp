// "Sort bases" and "Link bases" on fuzzed bases, each variant (through files
// and through the in-memory cache) held against the rule written out
// literally: sorting keeps the first of the lines that are equal without
// regard to case, in their order; linking adds the source's lines that the
// base lacks, in the source's order, each once. Both sorts keep every kept
// line's bytes, as do both links, which append the new lines as the source
// spells them and write nothing when they add nothing. A base or source that cannot be read whole (an end-of-file
// byte inside it, UTF-8) fails with its name and line and leaves the base as
// it was. Nothing but the base may be left in the folder afterwards.
//
// Input: one selector byte (low two bits: plain sort, cached sort, plain
// link, cached link), the base's bytes, NUL, the source base's bytes.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "reference.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"
#include "rubrikon/maintenance/link_bases.h"
#include "rubrikon/maintenance/sort_bases.h"

using namespace rubrikon;
namespace ref = rubrikon::fuzz::reference;
using maintenance::Variant;

namespace {

std::string joined(const std::vector<std::string>& lines) {
  std::string d;
  for (const auto& l : lines) d += l + "\r\n";
  return d;
}

std::string show_lines(const std::vector<std::string>& lines) {
  std::string s = "[";
  for (const auto& l : lines) s += fuzz::show(l) + " ";
  return s + "]";
}

// The folder holds the base (and the link source folder) and nothing else.
void check_nothing_left(const std::string& folder) {
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    fuzz::check(name == "udbasen.txt" || name == "src" || name == "tmp", "left behind: " + name);
  }
}

// Runs `call`, which must fail with `error` at `path` and leave the base with
// the bytes `base`.
template <class F>
void check_refused(F&& call, const ref::FileError& error, const std::string& path, std::string_view base,
                   const char* what) {
  const auto& dir = fuzz::ScratchDir::get();
  try {
    call();
    fuzz::fail(std::string(what) + " read a file the readers refuse (" + error.message + " at " + path + ":" +
               std::to_string(error.line) + ")");
  } catch (const Error& e) {
    fuzz::check(e.message() == error.message && e.path() == path && e.line() == error.line,
                std::string(what) + " failed with " + e.what() + ", not with " + error.message + " at " + path + ":" +
                    std::to_string(error.line));
  }
  const std::string after = dir.read("udbasen.txt");
  fuzz::check(after == base, std::string(what) + " that failed changed the base to " + fuzz::show(after));
  check_nothing_left(dir.base_dir());
}

void sort(Variant variant, std::string_view data) {
  const auto& dir = fuzz::ScratchDir::get();
  dir.write("udbasen.txt", data);
  if (const auto error = ref::file_error(data)) {
    check_refused([&] { maintenance::opt_base(dir.file("udbasen"), maintenance::CompareCase::IgnoreCase, variant); },
                  *error, dir.file("udbasen.txt"), data, "sorting");
    return;
  }

  const auto lines = ref::lines_of(data);
  std::vector<std::string> kept;
  std::set<std::string> seen;
  for (const auto& l : lines)
    if (seen.insert(cp1251::uc(l)).second) kept.push_back(l);
  if (kept.empty()) kept.push_back("");  // a base without lines comes back as one empty line
  const std::size_t deleted = lines.empty() ? 0 : lines.size() - kept.size();
  const std::string want = joined(kept);

  std::size_t got_deleted = 0;
  try {
    got_deleted = maintenance::opt_base(dir.file("udbasen"), maintenance::CompareCase::IgnoreCase, variant);
  } catch (const Error& e) {
    fuzz::fail(std::string("sorting failed: ") + e.what());
  }
  const std::string got = dir.read("udbasen.txt");
  fuzz::check(got == want,
              "sorting " + fuzz::show(data) + " gave " + fuzz::show(got) + ", expected " + fuzz::show(want));
  fuzz::check(got_deleted == deleted,
              "sorting reports " + std::to_string(got_deleted) + " lines deleted, not " + std::to_string(deleted));
  check_nothing_left(dir.base_dir());
}

void link(Variant variant, std::string_view data, std::string_view source) {
  const auto& dir = fuzz::ScratchDir::get();
  std::filesystem::create_directories(dir.file("src"));
  dir.write("udbasen.txt", data);
  dir.write("src/udbasen.txt", source);
  // The plain link reads the source first, and the base only when the source
  // has lines to add; the cached one reads the base first.
  const auto base_error = ref::file_error(data), source_error = ref::file_error(source);
  const bool base_read = variant == Variant::Cached || (!source_error && !ref::lines_of(source).empty());
  const auto run = [&] { maintenance::link_base(dir.file("src/"), *dir.database(), "udbasen.txt", variant); };
  if (base_error && base_read && (variant == Variant::Cached || !source_error)) {
    check_refused(run, *base_error, dir.file("udbasen.txt"), data, "linking");
    return;
  }
  if (source_error) {
    check_refused(run, *source_error, dir.file("src/udbasen.txt"), data, "linking");
    return;
  }

  const auto base_lines = ref::lines_of(data);
  std::vector<std::string> added;
  std::set<std::string> present;
  const auto key = [variant](const std::string& l) { return variant == Variant::Plain ? l : cp1251::uc(l); };
  for (const auto& l : base_lines) present.insert(key(l));
  for (const auto& l : ref::lines_of(source))
    if (present.insert(key(l)).second) added.push_back(l);

  std::size_t got_added = 0;
  try {
    got_added = maintenance::link_base(dir.file("src/"), *dir.database(), "udbasen.txt", variant);
  } catch (const Error& e) {
    fuzz::fail(std::string("linking failed: ") + e.what());
  }
  const std::string got = dir.read("udbasen.txt");
  std::vector<std::string> all = base_lines;
  all.insert(all.end(), added.begin(), added.end());
  if (added.empty())
    fuzz::check(got == data, "linking nothing changed the base to " + fuzz::show(got));
  else
    fuzz::check(ref::lines_of(got) == all,
                "linking gave " + show_lines(ref::lines_of(got)) + ", expected " + show_lines(all));
  fuzz::check(got_added == added.size(),
              "linking reports " + std::to_string(got_added) + " lines added, not " + std::to_string(added.size()));
  check_nothing_left(dir.base_dir());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const auto parts = fuzz::split_parts({reinterpret_cast<const char*>(bytes) + 1, size - 1}, 2);
  switch (bytes[0] & 3) {
    case 0:
      sort(Variant::Plain, parts[0]);
      break;
    case 1:
      sort(Variant::Cached, parts[0]);
      break;
    case 2:
      link(Variant::Plain, parts[0], parts[1]);
      break;
    case 3:
      link(Variant::Cached, parts[0], parts[1]);
      break;
  }
  return 0;
}
