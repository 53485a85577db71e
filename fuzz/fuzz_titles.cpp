// The titles pass (parallel letters, numerals, titla abbreviations) over a
// fuzzed text with the small fixed bases of fixed_bases.h.
//
// Input: the text as page bytes; a byte 0x01 is not text but gives the next
// character the breathing face, as the breathing pass would have. The pass
// must end, must not touch anything between words (line ends, spaces and
// punctuation stay where they were, in order) and must leave every CR paired
// with its LF.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fixed_bases.h"
#include "fuzz_support.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/pass_context.h"
#include "rubrikon/passes/titles.h"
#include "rubrikon/working_text.h"

using namespace rubrikon;

namespace {

constexpr char kBreathingMark = '\x01';

// What the pass never writes: no base line and no numeral holds these.
bool between_words(std::uint8_t b) {
  return b == '\r' || b == '\n' || b == ' ' || b == '.' || b == ',' || b == '-' || b == '!' || b == '\t';
}

std::string separators(const WorkingText& t) {
  std::string s;
  for (int p = 1; p <= t.length(); ++p)
    if (between_words(t.at(p))) s.push_back(static_cast<char>(t.at(p)));
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const bases::TitleList& list = fuzz::fixed_bases();

  WorkingText text;
  const FormatId plain = text.formats().intern(CharFormat{"Irmologion", 24, false, false, false, {}});
  const FormatId breathing = text.formats().with_face(plain, "Irmologion Breathing");
  bool mark = false;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c == kBreathingMark) {
      mark = true;
      continue;
    }
    // A line end of the working text is always CR LF.
    if (c == '\r' || c == '\n') {
      text.append_bytes("\r\n", plain);
    } else {
      text.append_bytes(std::string_view(&c, 1), mark ? breathing : plain);
    }
    mark = false;
  }
  const std::string before = separators(text);

  Settings settings;
  PassContext ctx;
  ctx.settings = &settings;
  ctx.database = fuzz::ScratchDir::get().database();
  int last_report = 0;
  ctx.progress = [&](int position) {
    fuzz::check(position >= last_report,
                "progress went back from " + std::to_string(last_report) + " to " + std::to_string(position));
    last_report = position;
  };
  TitleStats stats;
  titles(text, ctx, list, &stats);

  const std::string after = separators(text);
  fuzz::check(after == before, "the pass changed what stands between words: " + fuzz::show(before) + " became " +
                                   fuzz::show(after) + " in " + fuzz::show(text.text()));
  for (int p = 1; p <= text.length(); ++p)
    if (text.at(p) == '\r')
      fuzz::check(p < text.length() && text.at(p + 1) == '\n', "a CR without LF at " + std::to_string(p));
  return 0;
}
