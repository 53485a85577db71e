// The shipped database (data/base) is data that users start from, and the
// tests' small database (tests/data/base) is made the same way, so every
// line of both must be one that the stages can use as it is meant.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/error.h"

using namespace rubrikon;
using namespace rubrikon::bases;

namespace {

struct SampleDir {
  const char* name;
  const char* dir;  // under the source tree
};
void PrintTo(const SampleDir& d, std::ostream* os) { *os << d.name; }

const SampleDir kDatabases[] = {{"shipped", "/data/base/"}, {"tests", "/tests/data/base/"}};

class SampleDatabase : public ::testing::TestWithParam<SampleDir> {
 protected:
  const std::string kDir = std::string(RUBRIKON_SOURCE_DIR) + GetParam().dir;
};

std::string where(const std::string& file, std::size_t i, std::string_view line) {
  return file + ":" + std::to_string(i + 1) + ": " + cp1251::to_utf8(line);
}

}  // namespace

TEST_P(SampleDatabase, EveryFileIsWrittenAsTheSystemWritesIt) {
  for (std::string_view name : {kAccentBase, kIatBase, kFitaBase, kIgicsaBase, kOmegaBase, kZeloBase, kTitleBase,
                                kTitleBase2, kRootBase, kSuffixBase}) {
    const FileLines f = read_lines(kDir + std::string(name));
    EXPECT_FALSE(f.lines.empty()) << name;
    EXPECT_TRUE(f.data.ends_with("\r\n")) << name;
    EXPECT_EQ(f.data.find('\x1A'), std::string::npos) << name;
    for (std::size_t i = 0; i < f.data.size(); ++i)
      if (f.data[i] == '\n') {
        ASSERT_TRUE(i > 0 && f.data[i - 1] == '\r') << name << ": a lone LF";
      }
    for (std::size_t i = 0; i < f.lines.size(); ++i)
      EXPECT_FALSE(f.lines[i].empty() || f.lines[i][0] == ' ') << where(std::string(name), i, f.lines[i]);
  }
}

TEST_P(SampleDatabase, AccentLinesNameALetterOfTheirWordAndARealType) {
  const std::string path = kDir + std::string(kAccentBase);
  const FileLines f = read_lines(path);
  std::set<std::string> keys;
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    const auto [word, rest] = split_field(f.lines[i]);
    const auto [pos, type] = split_field(rest);
    const auto p = to_int(pos, path, static_cast<int>(i + 1));
    EXPECT_TRUE(p >= 1 && p <= static_cast<int>(word.size())) << where("udbasen", i, f.lines[i]);
    EXPECT_TRUE(type == "Acute" || type == "Grave" || type == "Circumflex" || type == "none")
        << where("udbasen", i, f.lines[i]);
    EXPECT_TRUE(keys.insert(cp1251::uc(word)).second) << "shadowed: " << where("udbasen", i, f.lines[i]);
  }
}

TEST_P(SampleDatabase, IatChainsNameAnEAndEndInZero) {
  const std::string path = kDir + std::string(kIatBase);
  const FileLines f = read_lines(path);
  std::map<std::string, int> line_of;  // upper-cased word -> position
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    const auto [word, rest] = split_field(f.lines[i]);
    const auto p = to_int(rest, path, static_cast<int>(i + 1));
    EXPECT_TRUE(line_of.emplace(cp1251::uc(word), p).second) << "shadowed: " << where("iatbasen", i, f.lines[i]);
    if (p != 0) {
      ASSERT_TRUE(p >= 1 && p <= static_cast<int>(word.size())) << where("iatbasen", i, f.lines[i]);
      EXPECT_EQ(cp1251::uc(word.substr(static_cast<std::size_t>(p - 1), 1)), "\xC5")
          << "not an е: " << where("iatbasen", i, f.lines[i]);
    }
  }
  for (const auto& [word, p] : line_of) {
    std::string form = word;
    int k = p, steps = 0;
    while (k > 0 && steps++ < 10) {
      form[static_cast<std::size_t>(k - 1)] = '\xDD';
      const auto next = line_of.find(form);
      ASSERT_NE(next, line_of.end()) << "chain breaks after " << cp1251::to_utf8(form);
      k = next->second;
    }
    EXPECT_EQ(k, 0) << cp1251::to_utf8(word);
  }
}

TEST_P(SampleDatabase, LetterLinesNameTheLetterTheirBaseReplaces) {
  const std::pair<std::string_view, std::string> bases[] = {
      {kFitaBase, "\xF4"},        // ф
      {kIgicsaBase, "\xE2\xE8"},  // в и
      {kOmegaBase, "\xEE"},       // о
      {kZeloBase, "\xE7"},        // з
  };
  for (const auto& [name, letters] : bases) {
    const std::string path = kDir + std::string(name);
    const FileLines f = read_lines(path);
    for (std::size_t i = 0; i < f.lines.size(); ++i) {
      const auto [fragment, rest] = split_field(f.lines[i]);
      const auto p = to_int(rest, path, static_cast<int>(i + 1));
      if (p == 0) continue;  // an exception line
      ASSERT_TRUE(p >= 1 && p <= static_cast<int>(fragment.size())) << where(std::string(name), i, f.lines[i]);
      EXPECT_NE(letters.find(fragment[static_cast<std::size_t>(p - 1)]), std::string::npos)
          << where(std::string(name), i, f.lines[i]);
    }
  }
}

TEST_P(SampleDatabase, TitleEntriesLoadAndMarkACharacterOfTheirReplacement) {
  TitleList list;
  ASSERT_NO_THROW(slova_init(rubrikon::Database(kDir), list));
  EXPECT_GT(list.main_count, 0u);
  EXPECT_GT(list.entries.size(), list.main_count);
  bool ot = false;
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    const auto& e = list.entries[i];
    EXPECT_TRUE(e.face_pos >= 1 && e.face_pos <= static_cast<int>(e.replacement.size())) << cp1251::to_utf8(e.word);
    // A titla; what a learnt whole-word line gives the one letter the
    // passes cannot (an erok, the breathing of a word it spells anew); or
    // the accent a hand-written line gives a titled word: one of the faces
    // of the font family.
    static const std::set<std::string> kFaces = {
        "Irmologion",           "Irmologion SimplexTitled", "Irmologion Erok",       "Irmologion Breathing",
        "Irmologion Acute",     "Irmologion Grave",         "Irmologion Circumflex", "Irmologion BrthAcute",
        "Irmologion BrthGrave", "Irmologion BrthCircumflex"};
    EXPECT_TRUE(kFaces.count(e.face)) << cp1251::to_utf8(e.word) << ": " << e.face;
    ot = ot || (i >= list.main_count && cp1251::uc(e.word) == "\xCE\xD2");
  }
  EXPECT_TRUE(ot) << "no entry ОТ among the whole-word entries";
}

INSTANTIATE_TEST_SUITE_P(Databases, SampleDatabase, ::testing::ValuesIn(kDatabases),
                         [](const ::testing::TestParamInfo<SampleDir>& info) { return std::string(info.param.name); });
