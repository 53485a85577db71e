// Real hand-accented documents: what they hold must come out of the reader
// byte for byte and face for face, and survive our own writer.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "rubrikon/document.h"
#include "rubrikon/file_io.h"

using namespace rubrikon;

namespace {

const std::string kCorpus = RUBRIKON_CORPUS_DIR;

bool have(const std::string& file) { return std::filesystem::exists(kCorpus + "/" + file); }

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(s);
  while (std::getline(in, field, sep)) out.push_back(field);
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

struct Word {
  int number = 0, pos = 0;
  std::string source;
  std::vector<int> bytes;
  std::vector<std::string> faces;
};

std::vector<Word> expected_words() {
  std::vector<Word> words;
  std::istringstream in(read_file(kCorpus + "/cathisma1-expected.tsv"));
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto cols = split(line, '\t');
    if (cols.size() < 8) throw std::runtime_error("short row: " + line);
    Word w;
    w.number = std::stoi(cols[0]);
    w.pos = std::stoi(cols[2]);
    w.source = cols[3];
    for (const auto& hex : split(cols[6], ' ')) w.bytes.push_back(std::stoi(hex, nullptr, 16));
    w.faces = split(cols[7], '|');
    words.push_back(std::move(w));
  }
  return words;
}

}  // namespace

TEST(CorpusDocument, Cathisma1HasTheExpectedWordsAndFaces) {
  if (!have("cathisma1.rtf") || !have("cathisma1-expected.tsv"))
    GTEST_SKIP() << "corpus not found in " << kCorpus;
  const WorkingText text = load_document(kCorpus + "/cathisma1.rtf");
  const auto words = expected_words();
  ASSERT_EQ(words.size(), 1797u);
  int bad = 0;
  for (const auto& w : words) {
    ASSERT_EQ(w.bytes.size(), w.faces.size()) << "word " << w.number;
    std::string got_bytes, got_faces;
    bool same = w.pos + static_cast<int>(w.bytes.size()) - 1 <= text.length();
    for (std::size_t k = 0; same && k < w.bytes.size(); ++k) {
      const int p = w.pos + static_cast<int>(k);
      same = text.at(p) == w.bytes[k] && text.face_at(p) == w.faces[k];
    }
    if (!same && ++bad <= 5) ADD_FAILURE() << "word " << w.number << " (" << w.source << ") at " << w.pos;
  }
  EXPECT_EQ(bad, 0) << "words that differ";
  // One paragraph a line: 123 paragraphs, each ended by CR LF.
  int line_ends = 0;
  for (int p = 1; p < text.length(); ++p) line_ends += text.at(p) == '\r' && text.at(p + 1) == '\n';
  EXPECT_EQ(line_ends, 123);
}

TEST(CorpusDocument, Cathisma1SurvivesOurWriter) {
  if (!have("cathisma1.rtf")) GTEST_SKIP() << "corpus not found in " << kCorpus;
  const WorkingText text = load_document(kCorpus + "/cathisma1.rtf");
  const WorkingText back = read_rtf(write_rtf(text), "copy.rtf");
  ASSERT_EQ(back.unicode_text(), text.unicode_text());
  for (int p = 1; p <= text.length(); ++p)
    ASSERT_EQ(back.format_at(p), text.format_at(p)) << "position " << p;
}

TEST(CorpusDocument, PsalterAndGospelsLoadWhole) {
  if (!have("psalter-gospels.rtf")) GTEST_SKIP() << "corpus not found in " << kCorpus;
  const WorkingText text = load_document(kCorpus + "/psalter-gospels.rtf");
  int paragraphs = 0, tokens = 0;
  bool in_token = false;
  for (int p = 1; p <= text.length(); ++p) {
    const auto b = text.at(p);
    const bool blank = b == ' ' || b == '\r' || b == '\n';
    tokens += !blank && !in_token;
    in_token = !blank;
    paragraphs += b == '\r';
    ASSERT_TRUE(text.face_at(p).starts_with("Irmologion")) << "face '" << text.face_at(p) << "' at " << p;
  }
  EXPECT_EQ(paragraphs, 6706);
  // 152,453 words; blank-separated tokens count punctuation apart from them.
  EXPECT_NEAR(tokens, 152453, 1500);
  EXPECT_GT(text.length(), 850000);
  EXPECT_LT(text.length(), 1000000);
}
