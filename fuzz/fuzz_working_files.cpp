// The readers of the other files of the database directory, on fuzzed
// bytes: the unplaced-word lists the manual stages read, the answer files
// they append to a base, and the root and suffix bases of "Korni" with the
// analysis of a word against them. A file the readers refuse (an
// end-of-file byte with text after it, UTF-8) fails with its name and line,
// and a refused append leaves both files as they were.
//
// Input: one selector byte (low two bits), then:
//   0: the bytes of "prom.txt";
//   1: the bytes of "base_add.txt", NUL, the bytes of the accent base;
//   2: the root base, NUL, the suffix base, NUL, a word.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "reference.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"
#include "rubrikon/maintenance/korni.h"
#include "rubrikon/manual/answer_files.h"
#include "rubrikon/manual/unplaced_words.h"

using namespace rubrikon;
namespace ref = rubrikon::fuzz::reference;

namespace {

// The list up to its first empty line, every start converted at once.
void unplaced_words(std::string_view data) {
  const auto& dir = fuzz::ScratchDir::get();
  dir.write(bases::kAccentUnplaced, data);
  const std::string path = dir.file(bases::kAccentUnplaced);

  std::vector<manual::UnplacedWord> want;
  std::string want_error;
  int want_line = 0;
  const auto refused = ref::file_error(data);
  if (refused) {
    want_error = refused->message;
    want_line = refused->line;
  }
  const auto lines = refused ? std::vector<std::string>{} : ref::lines_of(data);
  for (std::size_t i = 0; i < lines.size() && !lines[i].empty(); ++i) {
    const auto f = ref::split(lines[i]);
    const auto start = ref::integer(f.rest);
    if (!start) {
      want_error = "'" + f.rest + "' is not a valid integer value";
      want_line = static_cast<int>(i + 1);
      break;
    }
    want.push_back({f.head, *start});
  }
  try {
    const auto got = manual::read_unplaced_words(path);
    fuzz::check(want_error.empty(), "the list was read although line " + std::to_string(want_line) + " is bad");
    fuzz::check(got == want,
                "the list reads as " + std::to_string(got.size()) + " words, not " + std::to_string(want.size()));
  } catch (const Error& e) {
    fuzz::check(e.message() == want_error && e.line() == want_line && e.path() == path,
                std::string("unexpected error: ") + e.what());
  }
}

// Every non-empty answer line, in order, after what the base held.
void answers_to_base(std::string_view answers, std::string_view base) {
  const auto& dir = fuzz::ScratchDir::get();
  dir.write(bases::kAccentAnswers, answers);
  dir.write(bases::kAccentBase, base);
  // The answers are read first, then the base's end.
  const auto answers_error = ref::file_error(answers), base_error = ref::file_error(base);
  if (answers_error || base_error) {
    const ref::FileError& error = answers_error ? *answers_error : *base_error;
    const std::string path = dir.file(answers_error ? bases::kAccentAnswers : bases::kAccentBase);
    try {
      manual::append_answer_file(dir.file(bases::kAccentAnswers), dir.file(bases::kAccentBase));
      fuzz::fail("the answers were appended although " + path + " is refused: " + error.message);
    } catch (const Error& e) {
      fuzz::check(e.message() == error.message && e.path() == path && e.line() == error.line,
                  std::string("unexpected error: ") + e.what());
    }
    fuzz::check(dir.read(bases::kAccentBase) == base && dir.read(bases::kAccentAnswers) == answers,
                "a refused append changed a file");
    return;
  }
  std::vector<std::string> want = ref::lines_of(base);
  for (const auto& l : ref::lines_of(answers))
    if (!l.empty()) want.push_back(l);
  try {
    manual::append_answer_file(dir.file(bases::kAccentAnswers), dir.file(bases::kAccentBase));
  } catch (const Error& e) {
    fuzz::fail(std::string("appending the answers failed: ") + e.what());
  }
  fuzz::check(ref::lines_of(dir.read(bases::kAccentBase)) == want, "the base after the answers differs");
  fuzz::check(dir.read(bases::kAccentAnswers) == answers, "the answer file changed");
}

void korni(std::string_view roots, std::string_view suffixes, std::string_view word) {
  const auto& dir = fuzz::ScratchDir::get();
  dir.write(bases::kRootBase, roots);
  dir.write(bases::kSuffixBase, suffixes);
  maintenance::KorniTables t;
  // The roots are read first.
  const auto roots_error = ref::file_error(roots), suffixes_error = ref::file_error(suffixes);
  try {
    t = maintenance::load_korni_tables(*dir.database());
    fuzz::check(!roots_error && !suffixes_error, "the tables loaded although a file is refused");
  } catch (const Error& e) {
    fuzz::check(roots_error || suffixes_error, std::string("loading the tables failed: ") + e.what());
    const ref::FileError& error = roots_error ? *roots_error : *suffixes_error;
    const std::string path = dir.file(roots_error ? bases::kRootBase : bases::kSuffixBase);
    fuzz::check(e.message() == error.message && e.path() == path && e.line() == error.line,
                std::string("unexpected error: ") + e.what());
    return;
  }
  const auto root_lines = ref::lines_of(roots), suffix_lines = ref::lines_of(suffixes);
  fuzz::check(t.korni_list.size() == root_lines.size() && t.suf_list.size() == suffix_lines.size(),
              "a table lost or gained lines");
  for (std::size_t i = 0; i < root_lines.size(); ++i)
    fuzz::check(t.korni_list[i] == cp1251::uc(root_lines[i].substr(0, maintenance::kRootChars)), "a root differs");

  const maintenance::Sostav s = maintenance::analyse_word(word, t);
  const std::string upper = cp1251::uc(word);
  if (s.root.empty()) {
    fuzz::check(s.prefix.empty(), "a prefix without a root");
    for (const auto& r : t.korni_list)
      fuzz::check(r.empty() || upper.find(r) == std::string::npos, "a root of the word was missed");
  } else {
    // The longest root that occurs; the prefix is what stands before its first occurrence.
    fuzz::check(std::find(t.korni_list.begin(), t.korni_list.end(), s.root) != t.korni_list.end(),
                "the root is not in the base");
    const auto at = upper.find(s.root);
    fuzz::check(at != std::string::npos && s.prefix == word.substr(0, at), "the prefix is not before the root");
    for (const auto& r : t.korni_list)
      fuzz::check(r.size() <= s.root.size() || upper.find(r) == std::string::npos, "a longer root was passed over");
  }
  // What follows the root is the rest with the suffixes found taken out of
  // it: the rest is what remains of it, in order.
  const std::string after = upper.substr(s.prefix.size() + s.root.size());
  std::size_t k = 0;
  for (char c : after)
    if (k < s.rest.size() && s.rest[k] == c) ++k;
  fuzz::check(k == s.rest.size() && s.rest.size() <= after.size(), "the rest is not what follows the root");
  for (const auto& suffix : s.suffixes) {
    fuzz::check(suffix.size() <= maintenance::kShownSuffixChars, "a suffix shown longer than allowed");
    fuzz::check(std::any_of(t.suf_list.begin(), t.suf_list.end(),
                            [&](const std::string& full) {
                              return !full.empty() && full.substr(0, maintenance::kShownSuffixChars) == suffix;
                            }),
                "a suffix that is not in the base");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  switch (bytes[0] & 3) {
    case 0:
      unplaced_words(input);
      break;
    case 1: {
      const auto p = fuzz::split_parts(input, 2);
      answers_to_base(p[0], p[1]);
      break;
    }
    default: {
      const auto p = fuzz::split_parts(input, 3);
      korni(p[0], p[1], p[2]);
      break;
    }
  }
  return 0;
}
