// What learning by majority is for: the psalter and gospels, accented by
// hand, are learnt into an empty database, and Cathisma 1 (which they do not
// hold), typed in modern letters, is converted with it. Counted are the
// untitled words of the edition's table that come out exactly as the edition
// has them, bytes and faces (face names compared without regard to case),
// over all of them and over those whose modern-letter form occurs in the
// learning document.
//
// One form per word can do no better than the commonest form the document
// has for it: the words it gets wrong are homographs whose form here is the
// rarer one, and words the document never has. The words left wrong are
// counted by what is wrong in them.
//
// The figures are printed and also written to learn-round-trip.txt beside
// the test binary, because ctest shows the output of passing tests only
// with -V.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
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
#include "rubrikon/grabber/grab_words.h"
#include "rubrikon/learning/learning.h"
#include "rubrikon/modern_letters.h"

using namespace rubrikon;
using test::FaultKind;
using test::kFaultKinds;

namespace {

constexpr double kRightTarget = 0.87;      // of the untitled words
constexpr double kSeenRightTarget = 0.94;  // of those whose modern form the document has

const char* const kAllBases[] = {"udbasen.txt", "iatbasen.txt", "fbasen.txt",   "vbasen.txt",   "wbasen.txt",
                                 "sbasen.txt",  "titbasen.txt", "titbase2.txt", "korbasen.txt", "sufbasen.txt"};

// --- the round trip ------------------------------------------------------------

std::string figure_path() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ((ec ? std::filesystem::current_path() : exe.parent_path()) / "learn-round-trip.txt").string();
}

// The modern-letter forms of every word of a document, upper-cased.
std::set<std::string> modern_forms(const WorkingText& doc) {
  std::set<std::string> out;
  std::string word;
  for (int p = 1; p <= doc.length() + 1; ++p) {
    if (p <= doc.length() && grabber::is_word_char(doc.at(p))) {
      word.push_back(static_cast<char>(doc.at(p)));
    } else if (!word.empty()) {
      out.insert(cp1251::uc(modern_letters(word)));
      word.clear();
    }
  }
  return out;
}

}  // namespace

TEST(LearningRoundTrip, CathismaConvertedWithWhatThePsalterTaughtByMajority) {
  RUBRIKON_SKIP_WITHOUT_CORPUS("psalter-gospels.rtf", "cathisma1-civil.txt", "cathisma1-expected.tsv");
  const test::TempDir db;
  for (const char* name : kAllBases) db.write(name, {});

  const WorkingText doc = load_document(test::corpus_file("psalter-gospels.rtf"));
  const learning::Learnt learnt = learning::learn({&doc}, db.database());
  ASSERT_FALSE(learnt.stopped);
  learning::write_learnt(learnt, db.database());

  WorkingText text = read_plain_text(read_file(test::corpus_file("cathisma1-civil.txt")));
  const Settings settings;
  PassContext ctx = test::context_for(db);
  ctx.settings = &settings;
  bases::TitleList titles;
  bases::slova_init(db.database(), titles);
  convert_automatic(text, ctx, titles);

  const auto rows = test::read_expected_words();
  const auto words = test::words_of(text);
  ASSERT_EQ(words.size(), rows.size()) << "the converted text is out of step with the table";
  const std::set<std::string> seen_forms = modern_forms(doc);

  int untitled = 0, right = 0, seen = 0, seen_right = 0;
  int kinds[kFaultKinds][2] = {};  // [kind][seen]
  std::map<FaultKind, std::vector<std::string>> examples;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    if (r.titled()) continue;
    ++untitled;
    const bool is_seen = seen_forms.count(cp1251::uc(r.civil)) > 0;
    seen += is_seen;
    std::vector<std::string> got_faces;
    for (std::size_t k = 0; k < words[i].bytes.size(); ++k)
      got_faces.push_back(text.face_at(words[i].pos + static_cast<int>(k)));
    const std::set<FaultKind> f = test::word_faults(words[i].bytes, got_faces, r.bytes, r.faces);
    if (f.empty()) {
      ++right;
      seen_right += is_seen;
      continue;
    }
    for (const FaultKind k : f) {
      ++kinds[k][is_seen];
      auto& ex = examples[k];
      if (ex.size() < 4 && is_seen) ex.push_back(r.source + " (came out " + cp1251::to_utf8(words[i].bytes) + ")");
    }
  }

  const auto& s = learnt.summary;
  std::ostringstream figures;
  figures << "learnt from " << s.words_read << " words (" << s.titled << " under a titla): " << s.distinct
          << " distinct, " << s.learnt << " learnt (" << s.by_letters << " by letters, " << s.by_exception
          << " by exception), " << s.given_up << " given up, " << s.check_rounds << " check rounds\n";
  figures << "lines:";
  for (std::size_t b = 0; b < learnt.bases.size(); ++b)
    figures << " " << learning::kLearntBases[b] << " " << learnt.bases[b].size();
  figures << "\n";
  figures << right << " of " << untitled << " untitled words exactly right (" << 100.0 * right / untitled << " %); "
          << seen_right << " of the " << seen << " whose modern form the document has (" << 100.0 * seen_right / seen
          << " %)\n";
  figures << "wrong words: " << seen - seen_right << " whose modern form the document has / "
          << (untitled - seen) - (right - seen_right) << " whose form it has not; by what is wrong in them\n"
          << "(a word may show several), has / has not:\n";
  for (int k = 0; k < kFaultKinds; ++k) {
    figures << "  " << test::kFaultNames[k] << ": " << kinds[k][1] << " / " << kinds[k][0];
    for (const auto& e : examples[static_cast<FaultKind>(k)]) figures << "; " << e;
    figures << "\n";
  }
  std::cout << figures.str();
  std::ofstream(figure_path()) << figures.str();
  std::cout << "(written to " << figure_path() << ")\n";

  EXPECT_GE(right, kRightTarget * untitled);
  EXPECT_GE(seen_right, kSeenRightTarget * seen);

  // What was learnt is what the bases now say: learning again adds nothing.
  const learning::Learnt again = learning::learn({&doc}, db.database());
  EXPECT_EQ(again.line_count(), 0u);
  EXPECT_EQ(again.summary.learnt, s.learnt);
}
