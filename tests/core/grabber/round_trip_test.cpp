// The round trip that makes the tool learn: the accents and iats of a large
// hand-accented document are grabbed into an empty database, and a text that
// document does not hold (Cathisma 1, typed in modern letters) is converted
// with it. The figure is how many of Cathisma 1's untitled words come out
// exactly as the edition has them, bytes and faces; face names are compared
// without regard to case, since the grabber stores its types in lower case.
//
// A second figure counts the words that the edition accents and that come
// out with no accent and not listed for the manual stage either: words that
// a "none" line of the base silenced. Words accented on their first letter
// must not be among them just because that accent's face is one the grabber
// does not read.
//
// The figures are printed and also written to grab-round-trip.txt beside the
// test binary, because ctest shows the output of passing tests only with -V.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/support/corpus.h"
#include "core/support/fixtures.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/conversion.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/grabber/add_to_base.h"
#include "rubrikon/grabber/grabbing.h"
#include "rubrikon/maintenance/sort_bases.h"

using namespace rubrikon;
using namespace rubrikon::grabber;

namespace {

using test::ExpectedWord;
using test::TextWord;

bool has_accent_face(const std::string& face) {
  const std::string f = cp1251::uc(face);
  for (const char* a : {"ACUTE", "GRAVE", "CIRCUMFLEX"})
    if (f.find(a) != std::string::npos) return true;
  return false;
}

bool exactly_right(const WorkingText& t, const TextWord& w, const ExpectedWord& r) {
  if (w.bytes.size() != r.bytes.size()) return false;
  for (std::size_t k = 0; k < w.bytes.size(); ++k) {
    const int p = w.pos + static_cast<int>(k);
    if (t.at(p) != static_cast<std::uint8_t>(r.bytes[k])) return false;
    if (cp1251::uc(t.face_at(p)) != cp1251::uc(r.faces.at(k))) return false;
  }
  return true;
}

// Beside the test binary, that is in the build directory.
std::string figure_path() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ((ec ? std::filesystem::current_path() : exe.parent_path()) / "grab-round-trip.txt").string();
}

struct Outcome {
  int right = 0, untitled = 0;
  int silenced = 0;  // accented in the edition, neither accented nor listed here
};

Outcome round_trip(const std::string& corpus, const std::string& base_dir, NoneAccents none) {
  Outcome o;
  const auto db = Database::open(base_dir);
  for (std::string_view name :
       {bases::kAccentBase, bases::kIatBase, bases::kFitaBase, bases::kIgicsaBase, bases::kOmegaBase, bases::kZeloBase,
        bases::kTitleBase, bases::kTitleBase2, bases::kRootBase, bases::kSuffixBase})
    write_file_atomically(bases::base_path(base_dir, name), "");

  // Grab, "Add to base" twice, close the window.
  const Grabbed g = grabbing(load_document(corpus + "/psalter-gospels.rtf"), none);
  std::vector<std::string> accent{""}, iat{""};
  accent.insert(accent.end(), g.accent.begin(), g.accent.end());
  iat.insert(iat.end(), g.iat.begin(), g.iat.end());
  EXPECT_EQ(addtobase(accent, bases::base_path(base_dir, bases::kAccentBase)), static_cast<int>(g.accent.size()));
  EXPECT_EQ(addtobase(iat, bases::base_path(base_dir, bases::kIatBase)), static_cast<int>(g.iat.size()));
  const Settings settings;
  maintenance::sort_grabbed_bases(*db, settings);

  WorkingText text = read_plain_text(read_file(corpus + "/cathisma1-civil.txt"));
  PassContext ctx;
  ctx.settings = &settings;
  ctx.database = db;
  bases::TitleList titles;
  bases::slova_init(*db, titles);
  convert_automatic(text, ctx, titles);

  const std::vector<ExpectedWord> rows = test::read_expected_words(corpus + "/cathisma1-expected.tsv");
  const std::vector<TextWord> words = test::words_of(text);
  EXPECT_EQ(words.size(), rows.size()) << "the converted text is out of step with the table";
  if (words.size() != rows.size()) return o;
  std::set<int> listed;  // word starts in "prom.txt"
  const auto prom = bases::read_lines(bases::base_path(base_dir, bases::kAccentUnplaced));
  for (const auto line : prom.lines) listed.insert(std::atoi(std::string(bases::split_field(line).rest).c_str()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ExpectedWord& r = rows[i];
    if (r.titled()) continue;
    ++o.untitled;
    o.right += exactly_right(text, words[i], r);
    bool accented_there = false, accented_here = false;
    for (const auto& f : r.faces) accented_there |= has_accent_face(f);
    const int length = static_cast<int>(words[i].bytes.size());
    for (int k = 0; k < length; ++k) accented_here |= has_accent_face(text.face_at(words[i].pos + k));
    // One-letter words are never listed, whatever the base says.
    if (accented_there && !accented_here && length > 1 && !listed.count(words[i].pos)) ++o.silenced;
  }
  return o;
}

}  // namespace

TEST(GrabRoundTrip, CathismaConvertedWithWhatThePsalterTaught) {
  RUBRIKON_SKIP_WITHOUT_CORPUS("psalter-gospels.rtf", "cathisma1-civil.txt", "cathisma1-expected.tsv");
  const std::string corpus = test::corpus_dir();

  struct Run {
    NoneAccents none;
    const char* label;
    int right;     // untitled words exactly right, as measured
    int silenced;  // accented words silenced, as measured
  };
  const Run runs[] = {
      {NoneAccents::Skip, "round trip", 1052, 0},
      {NoneAccents::Record, "round trip with 'none' lines", 1052, 3},
  };
  // Room for small changes in the stages the conversion runs.
  constexpr int kRightMargin = 5, kSilencedMargin = 2;

  std::ostringstream figures;
  for (const Run& run : runs) {
    const test::TempDir db;  // an empty database for each run
    const Outcome o = round_trip(corpus, db.path(), run.none);
    figures << run.label << ": " << o.right << " of " << o.untitled << " untitled words exactly right; " << o.silenced
            << " accented words neither accented nor listed\n";
    EXPECT_GE(o.right, run.right - kRightMargin) << run.label;
    EXPECT_LE(o.silenced, run.silenced + kSilencedMargin) << run.label;
  }
  std::cout << figures.str();
  std::ofstream(figure_path()) << figures.str();
  std::cout << "(written to " << figure_path() << ")\n";
}
