// Cathisma 1 typed with stress marks (U+0301 after the stressed vowel of every
// untitled word of two vowels or more), word by word against the edition.
// Nothing here is learnt from these files: they only measure what the marks
// bring.
//
// Targets: with the shipped database, without the guess, the marked text has
// at least one point more untitled words exactly right than the unmarked one
// and no kind of fault in more words; with the guess, which also places the
// accent of an unmarked word no base knows, the marked text is still no worse
// in any kind of fault; with an empty database the marks alone put the accent
// on the edition's letter in at least 97 % of the marked words (how often its
// type is the edition's too is printed).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/support/corpus.h"
#include "core/support/fixtures.h"
#include "core/support/word_faults.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/char_classes.h"
#include "rubrikon/conversion.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"

using namespace rubrikon;

using rubrikon::test::write_figures;

namespace {

const std::string kShipped = std::string(RUBRIKON_SOURCE_DIR) + "/data/base/";

// The accent a face draws ("Acute", "Grave", "Circumflex"), or empty.
std::string accent_of(const std::string& face) {
  const std::string f = cp1251::uc(face);
  for (const char* a : {"ACUTE", "GRAVE", "CIRCUMFLEX"})
    if (f.find(a) != std::string::npos) return a;
  return {};
}

// The first letter of a word that carries an accent (from 0), or -1, and its type.
std::pair<int, std::string> accent_in(const std::vector<std::string>& faces) {
  for (std::size_t k = 0; k < faces.size(); ++k)
    if (const std::string a = accent_of(faces[k]); !a.empty()) return {static_cast<int>(k), a};
  return {-1, {}};
}

struct Converted {
  WorkingText text;
  std::vector<test::TextWord> words;
  std::vector<std::vector<std::string>> faces;  // per word, per letter
};

Converted convert(const std::string& corpus_name, const std::string& base_from, bool guess = true) {
  const test::TempDir db;
  for (const char* name : {"udbasen.txt", "iatbasen.txt", "fbasen.txt", "vbasen.txt", "wbasen.txt", "sbasen.txt",
                           "titbasen.txt", "titbase2.txt", "korbasen.txt", "sufbasen.txt"})
    db.write_raw(name, "");
  if (!base_from.empty())
    for (const auto& entry : std::filesystem::directory_iterator(base_from))
      if (entry.path().extension() == ".txt")
        db.write_raw(entry.path().filename().string(), read_file(entry.path().string()));
  Converted c{load_document(test::corpus_file(corpus_name)), {}, {}};
  Settings settings;
  settings.guess_unknown = guess;
  PassContext ctx = test::context_for(db);
  ctx.settings = &settings;
  bases::TitleList titles;
  bases::slova_init(db.database(), titles);
  convert_automatic(c.text, ctx, titles);
  c.words = test::words_of(c.text);
  for (const auto& w : c.words) {
    std::vector<std::string> f;
    for (std::size_t k = 0; k < w.bytes.size(); ++k) f.push_back(c.text.face_at(w.pos + static_cast<int>(k)));
    c.faces.push_back(std::move(f));
  }
  return c;
}

}  // namespace

// With the shipped database: the marked text against the same text typed
// without marks, every word's faults counted by kind as the shipped-database
// targets count them.
TEST(StressedCathisma, MarksBringMoreWordsRightWithTheShippedDatabase) {
  RUBRIKON_SKIP_WITHOUT_CORPUS("cathisma1-typed.txt", "cathisma1-typed-stressed.utf8.txt", "cathisma1-expected.tsv");
  const auto rows = test::read_expected_words();
  struct Figures {
    const char* name = "";
    int untitled = 0, right = 0;
    int kinds[test::kFaultKinds] = {};
    std::vector<std::string> accent_examples;
  };
  // What the marks bring on what the bases say (the guess off), and beside
  // the guess.
  Figures plain, marked, plain_guess, marked_guess;
  plain.name = "without stress marks, without the guess";
  marked.name = "with stress marks, without the guess";
  plain_guess.name = "without stress marks, with the guess";
  marked_guess.name = "with stress marks, with the guess";
  struct Run {
    Figures* figures;
    const char* file;
    bool guess;
  };
  for (auto [figures, file, guess] :
       {Run{&plain, "cathisma1-typed.txt", false}, Run{&marked, "cathisma1-typed-stressed.utf8.txt", false},
        Run{&plain_guess, "cathisma1-typed.txt", true},
        Run{&marked_guess, "cathisma1-typed-stressed.utf8.txt", true}}) {
    const Converted c = convert(file, kShipped, guess);
    ASSERT_EQ(c.words.size(), rows.size()) << file << ": the converted text is out of step with the table";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& r = rows[i];
      const auto faults = test::word_faults(c.words[i].bytes, c.faces[i], r.bytes, r.faces, r.titled());
      for (const test::FaultKind k : faults) ++figures->kinds[k];
      const bool numeral = r.flags.find("numeral") != std::string::npos;
      if (r.titled() || numeral) continue;
      ++figures->untitled;
      if (faults.empty()) ++figures->right;
      if (faults.contains(test::kAccent) && figures->accent_examples.size() < 6)
        figures->accent_examples.push_back(cp1251::to_utf8(c.words[i].bytes) + " (edition " + r.source + ")");
    }
  }
  std::ostringstream out;
  out << std::fixed << std::setprecision(1) << "Cathisma 1 typed, shipped database:\n";
  for (const Figures* f : {&plain, &marked, &plain_guess, &marked_guess}) {
    out << "  " << f->name << ": untitled words exactly right " << f->right << " of " << f->untitled << " ("
        << 100.0 * f->right / f->untitled << " %); words with a fault, by kind:";
    for (int k = 0; k < test::kFaultKinds; ++k) out << " " << test::kFaultNames[k] << " " << f->kinds[k] << ";";
    out << "\n";
  }
  for (const auto& e : marked.accent_examples) out << "    accent still wrong with marks: " << e << "\n";
  write_figures("stress-marks-shipped-targets.txt", out.str());
  EXPECT_GE(100.0 * marked.right / marked.untitled, 100.0 * plain.right / plain.untitled + 1.0);
  for (int k = 0; k < test::kFaultKinds; ++k) EXPECT_LE(marked.kinds[k], plain.kinds[k]) << test::kFaultNames[k];
  EXPECT_GE(marked_guess.right, plain_guess.right);
  for (int k = 0; k < test::kFaultKinds; ++k)
    EXPECT_LE(marked_guess.kinds[k], plain_guess.kinds[k]) << test::kFaultNames[k] << ", with the guess";
}

TEST(StressedCathisma, TheMarksAlonePlaceTheAccent) {
  RUBRIKON_SKIP_WITHOUT_CORPUS("cathisma1-typed-stressed.utf8.txt", "cathisma1-expected.tsv");
  const auto rows = test::read_expected_words();
  const Converted c = convert("cathisma1-typed-stressed.utf8.txt", "");
  ASSERT_EQ(c.words.size(), rows.size()) << "the marks split or joined words";
  int marked = 0, place = 0, type = 0;
  int final_marked = 0, final_type = 0;  // on the word's last vowel in the edition
  for (std::size_t i = 0; i < rows.size(); ++i) {
    bool has_mark = false;
    for (std::size_t k = 0; k < c.words[i].bytes.size(); ++k)
      has_mark = has_mark || c.text.stress_mark_at(c.words[i].pos + static_cast<int>(k));
    if (!has_mark) continue;
    ++marked;
    const auto [got_at, got_type] = accent_in(c.faces[i]);
    const auto [want_at, want_type] = accent_in(rows[i].faces);
    if (got_at < 0 || want_at < 0) continue;
    // Without the bases some words keep two letters where the edition has
    // one (пс for ѱ, от for ѿ), always at the start: such a word's letters
    // are then counted from its end.
    const int got_len = static_cast<int>(c.words[i].bytes.size()), want_len = static_cast<int>(rows[i].bytes.size());
    if (got_len == want_len ? got_at != want_at : got_len - got_at != want_len - want_at) continue;
    ++place;
    if (got_type == want_type) ++type;
    bool last = true;
    for (std::size_t k = static_cast<std::size_t>(want_at) + 1; k < rows[i].bytes.size(); ++k)
      if (is_vowel(static_cast<std::uint8_t>(rows[i].bytes[k])) && rows[i].bytes[k] != '\xE9') last = false;
    if (last) {
      ++final_marked;
      if (got_type == want_type) ++final_type;
    }
  }
  std::ostringstream out;
  out << std::fixed << std::setprecision(1) << "Cathisma 1 typed with stress marks, empty database:\n"
      << "  marked words: " << marked << "; accent on the edition's letter: " << place << " (" << 100.0 * place / marked
      << " %; target 97 %)\n"
      << "  of those, the edition's type too: " << type << " (" << 100.0 * type / place
      << " %); on the last vowel: " << final_type << " of " << final_marked << " (" << 100.0 * final_type / final_marked
      << " %)\n";
  write_figures("stress-marks-empty-targets.txt", out.str());
  ASSERT_GT(marked, 0);
  EXPECT_GE(place, 0.97 * marked);
}
