// slova_init on fuzzed title bases, held against a literal parse of both
// files, errors and the state a failure leaves the list in included.
//
// Input: the bytes of "titbasen.txt", NUL, the bytes of "titbase2.txt". The
// zelo base, which slova_init only reads through, is a fixed small file.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "reference.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/title_list.h"

using namespace rubrikon;
namespace ref = rubrikon::fuzz::reference;

namespace {

ref::Outcome<ref::TitleAnswer> expected(std::string_view main, std::string_view second, ref::TitleAnswer& after) {
  const auto& scratch = fuzz::ScratchDir::get();
  std::vector<bases::TitleEntry> entries;
  if (auto error = ref::parse_titles(scratch.file(bases::kTitleBase), main, entries)) {
    after = {};
    return *error;
  }
  const std::size_t main_count = entries.size();
  if (auto error = ref::parse_titles(scratch.file(bases::kTitleBase2), second, entries)) {
    after = {{}, main_count};
    return *error;
  }
  after = {entries, main_count};
  return {after, {}, {}, 0};
}

std::string describe(const ref::Outcome<ref::TitleAnswer>& o) {
  if (!o.value) return "error '" + o.message + "' at " + o.path + ":" + std::to_string(o.line);
  return std::to_string(o.value->entries.size()) + " entries, " + std::to_string(o.value->main_count) +
         " from the first file";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const auto& scratch = fuzz::ScratchDir::get();
  static const bool zelo_written = [&] {
    scratch.write(bases::kZeloBase, "\xE7\xE5\xEB 1\r\n");  // "зел 1"
    return true;
  }();
  (void)zelo_written;

  const auto parts = fuzz::split_parts({reinterpret_cast<const char*>(bytes), size}, 2);
  scratch.write(bases::kTitleBase, parts[0]);
  scratch.write(bases::kTitleBase2, parts[1]);

  // A list that held entries before: slova_init must empty it, not add to it.
  bases::TitleList list;
  list.entries.push_back({"OLD", "old", 1, "Irmologion"});
  list.main_count = 1;

  ref::TitleAnswer want_after;
  const auto want = expected(parts[0], parts[1], want_after);
  const auto got = ref::outcome_of<ref::TitleAnswer>([&] {
    bases::slova_init(*scratch.database(), list);
    return ref::TitleAnswer{list.entries, list.main_count};
  });
  fuzz::check(got == want, "slova_init: got " + describe(got) + ", a literal parse gives " + describe(want));
  fuzz::check(list.entries == want_after.entries && list.main_count == want_after.main_count,
              "slova_init left the list with " + std::to_string(list.entries.size()) + " entries, " +
                  std::to_string(list.main_count) + " from the first file; expected " +
                  std::to_string(want_after.entries.size()) + ", " + std::to_string(want_after.main_count));
  return 0;
}
