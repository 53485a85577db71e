// The superscript letters of typed Cathisma 1 converted with the shipped
// database, data/base, and exported in Unicode: of the words the edition
// (cathisma1-cu.utf8.txt) writes with a superscript letter, how many the
// export writes exactly as it does, and how many with the same letters and
// superscript letters (accents and breathings aside, which other stages
// place). A figure of what was learnt, printed, not a target: the title
// bases learn their superscript letters from the learning corpus, which does
// not hold Cathisma 1.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/support/corpus.h"
#include "core/support/fixtures.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/conversion.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/unicode/church_slavonic.h"
#include "rubrikon/utf8.h"
#include "rubrikon/working_text.h"
#ifdef RUBRIKON_HAVE_ICU
#include "core/unicode/nfc.h"
#endif

using namespace rubrikon;

namespace {

bool has_superscript(const std::string& word) {
  for (const char32_t c : utf8::decode(word))
    if (WorkingText::is_superscript_letter(c)) return true;
  return false;
}

// The word without accents, breathings and the pokrytie (NFD marks other
// than the superscript letters and the titla), lower-cased first letter kept.
std::u32string letters_and_superscripts(const std::string& word) {
  std::u32string out;
  for (const char32_t c : utf8::decode(test::nfd(word)))
    if (!(c == 0x0301 || c == 0x0300 || c == 0x0311 || c == 0x0486 || c == 0x0487 || c == 0x0308)) out += c;
  return out;
}

}  // namespace

#ifdef RUBRIKON_HAVE_ICU
TEST(ShippedDatabase, TypedCathismaSuperscriptLettersAsTheBookWritesThem) {
  RUBRIKON_SKIP_WITHOUT_CORPUS("cathisma1-typed.txt", "cathisma1-cu.utf8.txt");
  const test::TempDir db;
  const std::string shipped = std::string(RUBRIKON_SOURCE_DIR) + "/data/base/";
  for (const auto& entry : std::filesystem::directory_iterator(shipped))
    if (entry.path().extension() == ".txt")
      db.write_raw(entry.path().filename().string(), read_file(entry.path().string()));
  WorkingText text = load_document(test::corpus_file("cathisma1-typed.txt"));
  const Settings settings;
  PassContext ctx = test::context_for(db);
  ctx.settings = &settings;
  bases::TitleList titles;
  bases::slova_init(db.database(), titles);
  convert_automatic(text, ctx, titles);

  const auto book = test::split(test::nfc(read_file(test::corpus_file("cathisma1-cu.utf8.txt"))), "\r\n");
  const auto ours = test::split(unicode::to_utf8(text), "\r\n");
  ASSERT_EQ(ours.size(), book.size()) << "paragraphs";
  int words = 0, exact = 0, same_letters = 0, apart = 0, written = 0;
  for (std::size_t l = 0; l < book.size(); ++l) {
    const auto want = test::split(book[l], " ");
    const auto got = test::split(ours[l], " ");
    for (const std::string& w : got) written += has_superscript(w);
    if (want.size() != got.size()) {
      // A paragraph whose words do not pair off (a numeral typed as one
      // number): its superscript words are counted, not compared.
      for (const std::string& w : want) apart += has_superscript(w);
      continue;
    }
    for (std::size_t i = 0; i < want.size(); ++i) {
      if (!has_superscript(want[i])) continue;
      ++words;
      exact += got[i] == want[i];
      same_letters += letters_and_superscripts(got[i]) == letters_and_superscripts(want[i]);
    }
  }
  // The edition writes 88 words with a superscript letter (as the reader's
  // corpus test counts them); every one is either compared or counted apart.
  EXPECT_EQ(words + apart, 88);
  std::cout << "Cathisma 1 typed, converted with data/base: of the " << words + apart
            << " words the edition writes with a superscript letter, " << exact
            << " written as the edition writes them, " << same_letters
            << " with its letters and superscript letters (accents aside)";
  if (apart > 0) std::cout << ", " << apart << " in paragraphs whose words do not pair off";
  std::cout << "; " << written << " words of the export hold a superscript letter\n";
}
#endif
