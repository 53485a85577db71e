// The titles pass (parallel letters, numerals, titla abbreviations) over a
// fuzzed text with small fixed bases whose lines cover the corners: exception
// lines, positions outside their fragment, an empty replacement, replacements
// longer and shorter than their word, a face position outside its
// replacement, the whole-word entries and ОТ.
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

#include "fuzz_support.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/pass_context.h"
#include "rubrikon/passes/titles.h"
#include "rubrikon/working_text.h"

using namespace rubrikon;

namespace {

constexpr char kBreathingMark = '\x01';

// UTF-8 lines as a page-1251 base file.
std::string base(const std::vector<std::string>& lines) {
  std::string data;
  for (const auto& l : lines) data += cp1251::from_utf8(l) + "\r\n";
  return data;
}

const bases::TitleList& fixed_bases() {
  static const bases::TitleList list = [] {
    const auto& dir = fuzz::ScratchDir::get();
    dir.write(bases::kFitaBase, base({"фи 0", "фео 1", "ф 1"}));
    dir.write(bases::kIgicsaBase, base({"мир 2", "ев 2", "в 1", "и 9"}));
    dir.write(bases::kOmegaBase, base({"оо 2", "он -1", "ом 0", "о 1"}));
    dir.write(bases::kZeloBase, base({"зе 0", "з 1"}));
    dir.write(bases::kTitleBase, base({"бог бг 2 Irmologion SimplexTitled",
                                       "господ гсд 2 Irmologion SimplexTitled",
                                       "ан  1 Irmologion",
                                       "ст стаа 9 Irmologion Titled",
                                       "а ао 1 Irmologion Breathing",
                                       " ничто 1 Irmologion",
                                       "1 один 1 Irmologion"}));
    dir.write(bases::kTitleBase2, base({"от t 1 Irmologion", "бгъ бжъ 2 Irmologion SimplexTitled",
                                        "и иi 3 Irmologion"}));
    bases::TitleList l;
    bases::slova_init(dir.base_dir(), l);
    if (l.entries.size() != 10 || l.main_count != 7) fuzz::fail("the fixed title bases did not load");
    return l;
  }();
  return list;
}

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
  const bases::TitleList& list = fixed_bases();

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
  ctx.base_dir = fuzz::ScratchDir::get().base_dir();
  int last_report = 0;
  ctx.progress = [&](int position) {
    fuzz::check(position >= last_report, "progress went back from " + std::to_string(last_report) + " to " +
                                            std::to_string(position));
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
