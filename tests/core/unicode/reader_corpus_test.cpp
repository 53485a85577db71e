// Cathisma 1 in Unicode Church Slavonic must load as the hand-set 8-bit
// edition has it, word for word, bytes and faces; exported again it must give
// the Unicode text back wherever the 8-bit encoding can say the word. The
// learning corpus shows what the encoding cannot say.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "core/support/corpus.h"
#include "core/unicode/nfc.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/unicode/church_slavonic.h"
#include "rubrikon/unicode/church_slavonic_reader.h"
#include "rubrikon/utf8.h"
#include "rubrikon/xz.h"

using namespace rubrikon;

namespace {

std::string faces_at(const WorkingText& t, int pos, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += (i ? "|" : "") + t.face_at(pos + static_cast<int>(i));
  return s;
}

std::string joined(const std::vector<std::string>& faces) {
  std::string s;
  for (std::size_t i = 0; i < faces.size(); ++i) s += (i ? "|" : "") + faces[i];
  return s;
}

}  // namespace

TEST(UnicodeReaderCorpus, Cathisma1LoadsWithTheBytesAndFacesOfTheHandSetEdition) {
  RUBRIKON_SKIP_WITHOUT_CORPUS("cathisma1-cu.utf8.txt", "cathisma1-expected.tsv");
  const std::string cu = read_file(test::corpus_file("cathisma1-cu.utf8.txt"));
  ASSERT_TRUE(unicode::looks_like_church_slavonic(utf8::decode(cu)));
  const unicode::ChurchSlavonicText read = unicode::read_church_slavonic(cu);

  const auto rows = test::read_expected_words();
  const auto words = test::words_of(read.text);
  ASSERT_EQ(rows.size(), 1797u);
  ASSERT_EQ(words.size(), rows.size()) << "words in the loaded text";
  int wrong = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const auto& w = words[i];
    const std::string faces = faces_at(read.text, w.pos, w.bytes.size());
    if (w.pos == row.pos && w.bytes == row.bytes && faces == joined(row.faces)) continue;
    if (++wrong <= 10)
      ADD_FAILURE() << "word " << row.number << " " << row.source << ": loaded as " << cp1251::to_utf8(w.bytes)
                    << " at " << w.pos << " [" << faces << "], the edition has " << cp1251::to_utf8(row.bytes) << " at "
                    << row.pos << " [" << joined(row.faces) << "]";
  }
  EXPECT_EQ(wrong, 0) << "words loaded otherwise than the edition has them";
  std::cout << "Cathisma 1: " << rows.size() - static_cast<std::size_t>(wrong) << " of " << rows.size()
            << " words load as the edition has them; " << unicode::describe(read.counts) << "\n";
}

#ifdef RUBRIKON_HAVE_ICU
TEST(UnicodeReaderCorpus, Cathisma1ExportsBackWhereverTheEncodingCanSayTheWord) {
  RUBRIKON_SKIP_WITHOUT_CORPUS("cathisma1-cu.utf8.txt");
  const std::string cu = read_file(test::corpus_file("cathisma1-cu.utf8.txt"));
  const std::string back = unicode::to_utf8(unicode::read_church_slavonic(cu).text);

  const auto want_lines = test::split(test::nfc(cu), "\r\n");
  const auto got_lines = test::split(back, "\r\n");
  ASSERT_EQ(got_lines.size(), want_lines.size());
  int words = 0, unsayable = 0, wrong = 0, superscript_words = 0, superscript_back = 0;
  auto has_superscript = [](const std::string& w) {
    for (const char32_t c : utf8::decode(w))
      if (WorkingText::is_superscript_letter(c)) return true;
    return false;
  };
  for (std::size_t l = 0; l < want_lines.size(); ++l) {
    const auto want = test::split(want_lines[l], " ");
    const auto got = test::split(got_lines[l], " ");
    ASSERT_EQ(got.size(), want.size()) << "words in paragraph " << l + 1;
    for (std::size_t w = 0; w < want.size(); ++w) {
      if (want[w].empty()) continue;
      ++words;
      // A word the encoding cannot say reports what it dropped when read alone.
      if (unicode::read_church_slavonic(want[w]).counts.dropped() > 0) {
        ++unsayable;
        continue;
      }
      const bool superscript = has_superscript(want[w]);
      superscript_words += superscript;
      if (got[w] == want[w]) {
        superscript_back += superscript;
        continue;
      }
      if (++wrong <= 10) ADD_FAILURE() << want[w] << " came back as " << got[w] << " (paragraph " << l + 1 << ")";
    }
  }
  EXPECT_EQ(wrong, 0);
  // The superscript letters are kept and written back as the book writes
  // them (with the pokrytie or, for ⷣ, without): nothing is left unsaid, and
  // a change that drops more than the encoding must shows here.
  EXPECT_EQ(unsayable, 0);
  EXPECT_EQ(superscript_words, 88);
  EXPECT_EQ(superscript_back, superscript_words);
  std::cout << "Cathisma 1 exported back: " << words - unsayable - wrong << " of " << words - unsayable
            << " sayable words (and " << unsayable << " the encoding cannot say); " << superscript_back << " of "
            << superscript_words << " words with a superscript letter as the book writes them\n";
}

TEST(UnicodeReaderCorpus, Cathisma1InNfdLoadsAsInNfc) {
  RUBRIKON_SKIP_WITHOUT_CORPUS("cathisma1-cu.utf8.txt");
  const std::string cu = read_file(test::corpus_file("cathisma1-cu.utf8.txt"));
  const auto nfc = unicode::read_church_slavonic(cu);
  const auto nfd = unicode::read_church_slavonic(test::nfd(cu));
  ASSERT_NE(test::nfd(cu), cu) << "the text has composed letters";
  EXPECT_EQ(nfd.text.text(), nfc.text.text());
  EXPECT_EQ(nfd.counts, nfc.counts);
  for (int p = 1; p <= std::min(nfc.text.length(), nfd.text.length()); ++p)
    if (nfc.text.face_at(p) != nfd.text.face_at(p)) {
      ADD_FAILURE() << "position " << p << ": " << nfd.text.face_at(p) << " in NFD, " << nfc.text.face_at(p);
      break;
    }
}
#endif

// Not a check of a figure: it prints what the learning corpus loses in the
// 8-bit encoding, book by book, and fails only if a book does not read.
TEST(UnicodeReaderCorpus, LearningCorpusDropCounts) {
  RUBRIKON_SKIP_WITHOUT_CORPUS("learning");
  namespace fs = std::filesystem;
  std::vector<fs::path> books;
  for (const auto& e : fs::directory_iterator(test::corpus_file("learning")))
    if (e.path().extension() == ".xz") books.push_back(e.path());
  std::sort(books.begin(), books.end());
  ASSERT_FALSE(books.empty());
  unicode::ReadCounts total;
  for (const fs::path& book : books) {
    const std::string text = xz_decompress(read_file(book.string()), book.string());
    EXPECT_TRUE(unicode::looks_like_church_slavonic(utf8::decode(text))) << book.filename();
    total += unicode::read_church_slavonic(text).counts;
  }
  std::cout << "learning corpus, " << books.size() << " books: " << unicode::describe(total) << "\n";
}
