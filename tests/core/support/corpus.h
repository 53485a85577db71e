#pragma once
// The shared corpus (/work/shared/corpus, named by RUBRIKON_CORPUS_DIR at
// build time): where its files are, skipping a test when they are not there,
// and its table of every word of Cathisma 1 (cathisma1-expected.tsv, UTF-8,
// CR LF), read into rows. The files are read where they are, never copied.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "rubrikon/working_text.h"

namespace rubrikon::test {

std::string corpus_dir();
std::string corpus_file(std::string_view name);

// Empty when every one of `files` is in the corpus, else why a test that
// reads them cannot run.
std::string missing_corpus(std::initializer_list<std::string_view> files);

// Skips the test (or the fixture's SetUp) unless the corpus has every file
// named; a macro because GTEST_SKIP() returns from the function it is in.
#define RUBRIKON_SKIP_WITHOUT_CORPUS(...)                                                                              \
  if (const std::string rubrikon_missing = ::rubrikon::test::missing_corpus({__VA_ARGS__}); !rubrikon_missing.empty()) \
  GTEST_SKIP() << rubrikon_missing

// The shipped title lines (scripts/build-titles makes them from
// data/handmade/titles.tab and the learning corpus): data/base/titbasen.txt
// as it is, and of titbase2.txt the lines with a titled face, learning
// having added the others. `base` is "titbasen.txt" or "titbase2.txt".
std::string shipped_title_lines(std::string_view base);

// `s` cut at every `sep`; n separators give n + 1 pieces.
std::vector<std::string> split(std::string_view s, std::string_view sep);

// One row of the word table: a word of the hand-made edition of Cathisma 1.
struct ExpectedWord {
  int number = 0;                  // the word's number, from 1
  int paragraph = 0;               // its paragraph, from 1
  int pos = 0;                     // its first position in cathisma1.rtf's text
  std::string source;              // UTF-8, as the edition writes it in Unicode
  std::string civil;               // page bytes: the word in modern letters
  std::string glyphs;              // page bytes: the word in the 8-bit encoding
  std::string bytes;               // page bytes of cathisma1.rtf, from the hex column
  std::vector<std::string> faces;  // one per byte
  std::string flags;               // non-empty for a word under a titla
  std::string value;

  bool titled() const { return !flags.empty(); }
};

// Every row of the table after its header. A row with too few columns is a
// test failure naming its line, and is left out.
std::vector<ExpectedWord> read_expected_words(const std::string& path = corpus_file("cathisma1-expected.tsv"));

// A word of a text as the table counts words: a run of letters, the hard
// sign included (page letters, Ё and ё, Latin letters).
bool is_word_letter(std::uint8_t b);

struct TextWord {
  int pos;            // first position
  std::string bytes;  // page bytes
};
std::vector<TextWord> words_of(const WorkingText& t);

// Prints `figures` and writes them beside the test binary as `name`, where
// scripts/test shows them (ctest prints a passing test's output only with -V).
void write_figures(const std::string& name, const std::string& figures);

}  // namespace rubrikon::test
