// What a user gets out of the box: Cathisma 1 as a person types it (titled
// words spelt out, numbers in digits) converted with the shipped database,
// data/base, word by word against the edition. The database is learnt from
// the learning corpus, which does not hold Cathisma 1, so this measures what
// was learnt on text it has never seen.
//
// Targets: at least 96 % of the untitled words exactly right (bytes and
// faces, face names after uc) with the context stage choosing among a word's
// forms, never fewer than 93 % (what one form per word gives), at least 95 %
// of the titled words, and every letter numeral. The words left wrong are
// counted by what is wrong in them, with examples; the figures say how many
// words the context stage changed, and how many untitled words it made right
// and wrong against the same conversion without it, which must be more right
// than wrong.
//
// Most of the titled words left wrong are words the books of the usage
// title in one sense and spell out in another (Дх҃ъ, the Spirit, beside
// дꙋ́хъ; ѻ҆ц҃а̀ beside ѻ҆тца̀), or write in two forms (трⷪ҇цѣ and трⷪ҇це), which
// the word alone cannot tell.
//
// The figures are printed and also written to shipped-targets.txt beside the
// test binary, because ctest shows the output of passing tests only with -V.

#include <gtest/gtest.h>

#include <cmath>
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
#include "rubrikon/conversion.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/unicode/church_slavonic.h"

using namespace rubrikon;
using test::FaultKind;
using test::kFaultKinds;

namespace {

constexpr double kUntitledFloor = 0.93;
constexpr double kUntitledTarget = 0.96;
constexpr double kTitledTarget = 0.95;
constexpr std::size_t kExamples = 5;

const std::string kShipped = std::string(RUBRIKON_SOURCE_DIR) + "/data/base/";

std::string figure_path() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ((ec ? std::filesystem::current_path() : exe.parent_path()) / "shipped-targets.txt").string();
}

// A word, bytes and faces, in Unicode as the export writes it.
std::string unicode_of(const std::string& bytes, const std::vector<std::string>& faces) {
  WorkingText t;
  CharFormat plain;
  plain.face = "Irmologion";
  t.append_bytes(bytes, t.formats().intern(plain));
  for (std::size_t i = 0; i < faces.size() && i < bytes.size(); ++i) t.set_face(static_cast<int>(i) + 1, 1, faces[i]);
  return unicode::to_utf8(t);
}

struct Tally {
  const char* name;
  double target;  // 1.0: every one
  int total = 0, right = 0;
};

struct Figures {
  Tally untitled{"untitled words", kUntitledTarget}, titled{"titled words", kTitledTarget},
      numerals{"letter numerals", 1.0};
  // The context stage: the words it changed (its own count), and the
  // untitled words that come out otherwise than without it, made right or
  // made wrong by it.
  int context_stage_changed = 0, context_changed = 0, context_made_right = 0, context_made_wrong = 0;
};

// Converts and counts once for all the tests here; prints and writes the
// figures. Fails the calling test when the text and the table are out of step.
void convert_and_count(Figures& out) {
  // The conversion writes its lists of unplaced words into the database
  // folder: it works on a copy.
  const test::TempDir db;
  for (const auto& entry : std::filesystem::directory_iterator(kShipped))
    if (entry.path().extension() == ".txt")
      db.write_raw(entry.path().filename().string(), read_file(entry.path().string()));

  WorkingText text = load_document(test::corpus_file("cathisma1-typed.txt"));
  const Settings settings;
  PassContext ctx = test::context_for(db);
  ctx.settings = &settings;
  bases::TitleList titles;
  bases::slova_init(db.database(), titles);
  ConversionStats stats;
  convert_automatic(text, ctx, titles, &stats);
  // The same conversion without the context stage: what one form per word
  // gives, to see what the context stage changed.
  WorkingText without = load_document(test::corpus_file("cathisma1-typed.txt"));
  {
    Settings off;
    off.context_stage = false;
    PassContext c = test::context_for(db);
    c.settings = &off;
    convert_automatic(without, c, titles);
  }
  out.context_stage_changed = stats.context.changed;

  const auto rows = test::read_expected_words();
  const auto typed_rows = test::split(read_file(test::corpus_file("cathisma1-typed-words.tsv")), "\r\n");
  std::vector<std::string> typed(rows.size() + 1);
  for (std::size_t i = 1; i < typed_rows.size(); ++i) {
    const auto f = test::split(typed_rows[i], "\t");
    if (f.size() < 2) continue;
    const auto n = static_cast<std::size_t>(std::atoi(f[0].c_str()));
    if (n >= 1 && n <= rows.size()) typed[n] = f[1];
  }
  const auto words = test::words_of(text);
  ASSERT_EQ(words.size(), rows.size()) << "the converted text is out of step with the table";
  const auto words_without = test::words_of(without);
  ASSERT_EQ(words_without.size(), rows.size()) << "the text converted without context is out of step";

  Tally& untitled = out.untitled;
  Tally& titled = out.titled;
  Tally& numerals = out.numerals;
  int kinds[kFaultKinds] = {}, titled_kinds[kFaultKinds] = {};
  std::vector<std::string> examples[kFaultKinds];
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    const bool numeral = r.flags.find("numeral") != std::string::npos;
    Tally& t = numeral ? numerals : r.titled() ? titled : untitled;
    ++t.total;
    std::vector<std::string> got_faces;
    for (std::size_t k = 0; k < words[i].bytes.size(); ++k)
      got_faces.push_back(text.face_at(words[i].pos + static_cast<int>(k)));
    const auto f = test::word_faults(words[i].bytes, got_faces, r.bytes, r.faces, r.titled());
    if (!numeral && !r.titled()) {
      std::vector<std::string> faces_without;
      for (std::size_t k = 0; k < words_without[i].bytes.size(); ++k)
        faces_without.push_back(cp1251::uc(without.face_at(words_without[i].pos + static_cast<int>(k))));
      std::vector<std::string> faces_with;
      for (const auto& face : got_faces) faces_with.push_back(cp1251::uc(face));
      if (words_without[i].bytes != words[i].bytes || faces_without != faces_with) {
        const bool right_without =
            test::word_faults(words_without[i].bytes, faces_without, r.bytes, r.faces, false).empty();
        ++out.context_changed;
        if (f.empty() && !right_without) ++out.context_made_right;
        if (!f.empty() && right_without) ++out.context_made_wrong;
      }
    }
    if (f.empty()) {
      ++t.right;
      continue;
    }
    for (const FaultKind k : f) {
      ++kinds[k];
      if (r.titled() && !numeral) ++titled_kinds[k];
      if (examples[k].size() < kExamples)
        examples[k].push_back(typed[static_cast<std::size_t>(r.number)] + " -> " +
                              unicode_of(words[i].bytes, got_faces) + " (edition " + r.source + ")");
    }
  }

  std::ostringstream figures;
  // Two decimals, and how many words a missed target lacks: 1,436 of 1,496
  // is 96.0 % to one decimal, and one word short of 96 %.
  figures << std::fixed << std::setprecision(2);
  figures << "Cathisma 1 typed, converted with data/base:\n";
  for (const Tally* t : {&untitled, &titled, &numerals}) {
    figures << "  " << t->name << ": " << t->right << " of " << t->total << " exactly right ("
            << 100.0 * t->right / t->total << " %; target " << 100.0 * t->target << " %";
    const auto needed = static_cast<long>(std::ceil(t->target * t->total - 1e-9));
    if (t->right < needed) figures << ", " << needed - t->right << " short";
    figures << ")\n";
  }
  figures << "  the context stage changed " << out.context_stage_changed << " words; of the untitled words "
          << out.context_changed << ", of which it made " << out.context_made_right << " right and "
          << out.context_made_wrong << " wrong (against converting without it)\n";
  figures << "words left wrong, by what is wrong in them (a word may show several):\n";
  for (int k = 0; k < kFaultKinds; ++k) {
    figures << "  " << test::kFaultNames[k] << ": " << kinds[k] << " (in titled words " << titled_kinds[k] << ")\n";
    for (const auto& e : examples[k]) figures << "      " << e << "\n";
  }
  std::cout << figures.str();
  std::ofstream(figure_path()) << figures.str();
  std::cout << "(written to " << figure_path() << ")\n";
}

const Figures* figures() {
  static const Figures* counted = [] {
    auto* f = new Figures;
    convert_and_count(*f);
    return ::testing::Test::HasFatalFailure() ? nullptr : f;
  }();
  return counted;
}

#define RUBRIKON_SHIPPED_TARGETS_CORPUS "cathisma1-typed.txt", "cathisma1-typed-words.tsv", "cathisma1-expected.tsv"

}  // namespace

TEST(ShippedDatabase, TypedCathismaUntitledWordsAndNumeralsMeetTheTargets) {
  RUBRIKON_SKIP_WITHOUT_CORPUS(RUBRIKON_SHIPPED_TARGETS_CORPUS);
  const Figures* f = figures();
  ASSERT_NE(f, nullptr);
  EXPECT_GE(f->untitled.right, kUntitledFloor * f->untitled.total);
  EXPECT_EQ(f->numerals.right, f->numerals.total);
  // The context stage does its part: it changes words, more of them to the
  // edition's form than away from it.
  EXPECT_GT(f->context_changed, 0);
  EXPECT_GT(f->context_made_right, 2 * f->context_made_wrong);
}

TEST(ShippedDatabase, TypedCathismaUntitledWordsMeetTheContextTarget) {
  RUBRIKON_SKIP_WITHOUT_CORPUS(RUBRIKON_SHIPPED_TARGETS_CORPUS);
  const Figures* f = figures();
  ASSERT_NE(f, nullptr);
  EXPECT_GE(f->untitled.right, kUntitledTarget * f->untitled.total);
}

TEST(ShippedDatabase, TypedCathismaTitledWordsMeetTheTarget) {
  RUBRIKON_SKIP_WITHOUT_CORPUS(RUBRIKON_SHIPPED_TARGETS_CORPUS);
  const Figures* f = figures();
  ASSERT_NE(f, nullptr);
  EXPECT_GE(f->titled.right, kTitledTarget * f->titled.total);
}
