// The grabber over the hand-accented Cathisma 1, against the table that
// describes every word of that document (its position, bytes and faces),
// which was made from the source edition and not from the RTF file.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "core/support/corpus.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/grabber/grabbing.h"

using namespace rubrikon;
using namespace rubrikon::grabber;
using namespace rubrikon::cp1251;

namespace {

using test::ExpectedWord;

// What a word of the table should give, read off its own bytes and faces.
struct Expected {
  std::string accent, iat;  // lines, empty for none
};

Expected expected_of(const ExpectedWord& r, NoneAccents none) {
  static const std::map<std::string, std::string> kAccentFaces{
      {"Irmologion Acute", "acute"}, {"Irmologion Grave", "grave"}, {"Irmologion Circumflex", "circumflex"}};
  std::string word;
  int accent = 0, iat = 0;
  std::string type;
  for (std::size_t i = 0; i < r.bytes.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(r.bytes[i]);
    if (auto it = kAccentFaces.find(r.faces.at(i)); it != kAccentFaces.end()) {
      accent = static_cast<int>(i) + 1;
      type = it->second;
    }
    if (b == 0xFD || b == 0xDD) iat = static_cast<int>(i) + 1;
    if (b != 0xFA) word.push_back(b == 0xFD || b == 0xDD ? '\xE5' : static_cast<char>(b));
  }
  if (accent == 0 && none == NoneAccents::Record && word.size() > 3 &&
      r.faces.at(0).find("Brth") == std::string::npos) {
    accent = 1;
    type = "none";
  }
  Expected e;
  if (accent) e.accent = word + " " + std::to_string(accent) + " " + type;
  if (iat) e.iat = word + " " + std::to_string(iat);
  return e;
}

std::map<int, std::string> by_start(const std::vector<std::string>& lines, const std::vector<int>& starts) {
  std::map<int, std::string> m;
  for (std::size_t i = 0; i < lines.size(); ++i) m[starts[i]] = lines[i];
  return m;
}

class GrabCorpus : public ::testing::Test {
 protected:
  void SetUp() override { RUBRIKON_SKIP_WITHOUT_CORPUS("cathisma1.rtf", "cathisma1-expected.tsv"); }
  const std::string rtf_ = test::corpus_file("cathisma1.rtf");
};

}  // namespace

// Words picked by hand from the edition, each with the lines it must give.
TEST_F(GrabCorpus, SpotChecks) {
  struct Spot {
    int start;
    NoneAccents none;
    const char* accent;  // UTF-8; empty: no line
    const char* iat;
  };
  const Spot spots[] = {
      {17, NoneAccents::Skip, "Стейшагw 3 acute", "Стейшагw 3"},  // Ст҃ѣ́йшагѡ, titled
      {26, NoneAccents::Skip, "Патрiарха 6 acute", ""},           // decimal i is a letter
      {50, NoneAccents::Skip, "всея 4 grave", ""},
      {79, NoneAccents::Skip, "будет 2 acute", ""},        // final ъ left out
      {108, NoneAccents::Skip, "пети 2 acute", "пети 2"},  // accented iat
      {123, NoneAccents::Skip, "", ""},                    // А҆́ще: breathing and accent
      {176, NoneAccents::Skip, "ныне 2 acute", "ныне 4"},
      {2981, NoneAccents::Record, "", ""},                  // є҆́смь: no "none" either
      {3936, NoneAccents::Record, "", ""},                  // ѡ҆́крестъ
      {239, NoneAccents::Record, "Млтвами 1 none", ""},     // titled, no accent mark
      {450, NoneAccents::Record, "влце 1 none", "влце 4"},  // влⷣцѣ, titled
  };
  const WorkingText text = load_document(rtf_);
  for (const NoneAccents none : {NoneAccents::Skip, NoneAccents::Record}) {
    const Grabbed g = grabbing(text, none);
    const auto accents = by_start(g.accent, g.accent_starts);
    const auto iats = by_start(g.iat, g.iat_starts);
    for (const auto& s : spots) {
      if (s.none != none) continue;
      SCOPED_TRACE("word at " + std::to_string(s.start));
      const auto a = accents.find(s.start);
      const auto i = iats.find(s.start);
      EXPECT_EQ(a == accents.end() ? "" : to_utf8(a->second), s.accent);
      EXPECT_EQ(i == iats.end() ? "" : to_utf8(i->second), s.iat);
    }
  }
}

// Every word of the table, with and without the "none" lines: the lines at
// its position must be those its bytes and faces call for, and there must be
// no line that no word of the table accounts for.
TEST_F(GrabCorpus, EveryWordAgreesWithTheTable) {
  const std::vector<ExpectedWord> rows = test::read_expected_words();
  ASSERT_GT(rows.size(), 1000u);
  const WorkingText text = load_document(rtf_);
  for (const NoneAccents none : {NoneAccents::Skip, NoneAccents::Record}) {
    const char* label = none == NoneAccents::Skip ? "without" : "with";
    const Grabbed g = grabbing(text, none);
    const auto accents = by_start(g.accent, g.accent_starts);
    const auto iats = by_start(g.iat, g.iat_starts);
    std::size_t agree = 0, accent_lines = 0, iat_lines = 0;
    std::vector<std::string> differ;
    for (const ExpectedWord& r : rows) {
      const Expected e = expected_of(r, none);
      const auto a = accents.find(r.pos);
      const auto i = iats.find(r.pos);
      const std::string got_a = a == accents.end() ? "" : a->second;
      const std::string got_i = i == iats.end() ? "" : i->second;
      accent_lines += !e.accent.empty();
      iat_lines += !e.iat.empty();
      if (got_a == e.accent && got_i == e.iat) {
        ++agree;
      } else if (differ.size() < 5) {
        differ.push_back("word " + std::to_string(r.number) + ": got '" + to_utf8(got_a) + "' '" + to_utf8(got_i) +
                         "', want '" + to_utf8(e.accent) + "' '" + to_utf8(e.iat) + "'");
      }
    }
    std::cout << "cathisma1 " << label << " 'none' lines: " << agree << " of " << rows.size() << " words agree; "
              << g.accent.size() << " accent and " << g.iat.size() << " iat lines\n";
    for (const auto& d : differ) ADD_FAILURE() << label << " 'none': " << d;
    EXPECT_EQ(agree, rows.size()) << label;
    EXPECT_EQ(g.accent.size(), accent_lines) << label << ": lines from no word of the table";
    EXPECT_EQ(g.iat.size(), iat_lines) << label << ": lines from no word of the table";
  }
}
