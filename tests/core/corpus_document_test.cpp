// Real hand-accented documents: what they hold must come out of the reader
// byte for byte and face for face, and survive our own writer.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/support/corpus.h"
#include "rubrikon/document.h"

using namespace rubrikon;

using rubrikon::test::corpus_file;

TEST(CorpusDocument, Cathisma1HasTheExpectedWordsAndFaces) {
  RUBRIKON_SKIP_WITHOUT_CORPUS("cathisma1.rtf", "cathisma1-expected.tsv");
  const WorkingText text = load_document(corpus_file("cathisma1.rtf"));
  const auto words = test::read_expected_words();
  ASSERT_EQ(words.size(), 1797u);
  int bad = 0;
  for (const auto& w : words) {
    ASSERT_EQ(w.bytes.size(), w.faces.size()) << "word " << w.number;
    std::string got_bytes, got_faces;
    bool same = w.pos + static_cast<int>(w.bytes.size()) - 1 <= text.length();
    for (std::size_t k = 0; same && k < w.bytes.size(); ++k) {
      const int p = w.pos + static_cast<int>(k);
      same = text.at(p) == static_cast<std::uint8_t>(w.bytes[k]) && text.face_at(p) == w.faces[k];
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
  RUBRIKON_SKIP_WITHOUT_CORPUS("cathisma1.rtf");
  const WorkingText text = load_document(corpus_file("cathisma1.rtf"));
  const WorkingText back = read_rtf(write_rtf(text), "copy.rtf");
  ASSERT_EQ(back.unicode_text(), text.unicode_text());
  for (int p = 1; p <= text.length(); ++p) ASSERT_EQ(back.format_at(p), text.format_at(p)) << "position " << p;
}

TEST(CorpusDocument, PsalterAndGospelsLoadWhole) {
  RUBRIKON_SKIP_WITHOUT_CORPUS("psalter-gospels.rtf");
  const WorkingText text = load_document(corpus_file("psalter-gospels.rtf"));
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
