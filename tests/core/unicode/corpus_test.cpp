// Cathisma 1, accented by hand in the 8-bit encoding, must export to the same
// text as the corpus writes it in Unicode, word for word, except where the
// 8-bit encoding cannot say what the Unicode text says.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <vector>

#include "core/support/corpus.h"
#include "core/unicode/nfc.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/unicode/church_slavonic.h"
#include "rubrikon/utf8.h"

using namespace rubrikon;

namespace {

using test::split;

bool is_superscript_letter(char32_t c) { return c >= 0x2DE0 && c <= 0x2DFF; }
constexpr char32_t kPokrytie = 0x0487, kTitlo = 0x0483;

// What the 8-bit encoding can say of a Unicode word: one titla face on the
// letter before where the Unicode text has a superscript letter (the letter
// itself is not in the 8-bit text) or a pokrytie.
std::u32string as_the_encoding_says(const std::u32string& word) {
  std::u32string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (is_superscript_letter(word[i])) {
      out += kTitlo;
      if (i + 1 < word.size() && word[i + 1] == kPokrytie) ++i;
    } else if (word[i] == kPokrytie) {
      out += kTitlo;
    } else {
      out += word[i];
    }
  }
  return out;
}

enum class Difference { LetterTitlo, Pokrytie, Mapping };

const char* name(Difference d) {
  switch (d) {
    case Difference::LetterTitlo:
      return "superscript letter under a titla (the letter is not in the 8-bit text)";
    case Difference::Pokrytie:
      return "pokrytie written as a titla";
    case Difference::Mapping:
      return "mapping fault";
  }
  return "?";
}

Difference classify(const std::string& corpus_word, const std::string& exported_word) {
  const std::u32string want = utf8::decode(corpus_word);
  const std::u32string got = utf8::decode(exported_word);
  if (as_the_encoding_says(want) != got) return Difference::Mapping;
  for (char32_t c : want)
    if (is_superscript_letter(c)) return Difference::LetterTitlo;
  return Difference::Pokrytie;
}

}  // namespace

#ifdef RUBRIKON_HAVE_ICU
TEST(UnicodeCorpus, Cathisma1ExportsToTheUnicodeText) {
  RUBRIKON_SKIP_WITHOUT_CORPUS("cathisma1.rtf", "cathisma1-cu.utf8.txt");

  const std::string exported = unicode::to_utf8(load_document(test::corpus_file("cathisma1.rtf")));
  const std::string expected = read_file(test::corpus_file("cathisma1-cu.utf8.txt"));
  EXPECT_TRUE(test::is_nfc(exported)) << "the export is not in NFC";

  const auto got_lines = split(test::nfc(exported), "\r\n");
  const auto want_lines = split(test::nfc(expected), "\r\n");
  ASSERT_EQ(got_lines.size(), want_lines.size()) << "paragraph count";
  ASSERT_EQ(want_lines.back(), "") << "the corpus ends with a line end";

  std::map<Difference, std::vector<std::string>> differences;
  int words = 0;
  for (std::size_t l = 0; l < want_lines.size(); ++l) {
    const auto got = split(got_lines[l], " ");
    const auto want = split(want_lines[l], " ");
    ASSERT_EQ(got.size(), want.size()) << "words in paragraph " << l + 1;
    for (std::size_t w = 0; w < want.size(); ++w) {
      if (want[w].empty()) continue;
      ++words;
      if (got[w] == want[w]) continue;
      differences[classify(want[w], got[w])].push_back(want[w] + " exported as " + got[w] + " (paragraph " +
                                                       std::to_string(l + 1) + ")");
    }
  }

  EXPECT_EQ(words, 1797);
  for (const auto& [kind, list] : differences) {
    std::cout << list.size() << " words differ: " << name(kind) << "\n";
    for (std::size_t i = 0; i < list.size() && i < 5; ++i) std::cout << "    " << list[i] << "\n";
  }
  // The mapping's own faults must be none; the two encoding limits are as many
  // as the corpus has such words, so a change that loses a letter next to a
  // titla shows as well.
  EXPECT_EQ(differences[Difference::Mapping].size(), 0u);
  EXPECT_EQ(differences[Difference::LetterTitlo].size(), 88u);
  EXPECT_EQ(differences[Difference::Pokrytie].size(), 0u);
}
#else
TEST(UnicodeCorpus, Cathisma1ExportsToTheUnicodeText) {
  GTEST_SKIP() << "ICU (libicu-dev) was not found at configure time; no NFC to compare with";
}
#endif
