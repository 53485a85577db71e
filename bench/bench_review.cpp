// How well the review marks point at the wrong words. Books the database
// has not learnt from are typed as a person types them in modern letters
// (the first BYTES of each; words under a titla keep their written letters,
// and are left out of the count with the letter numerals, as in
// bench_heldout), converted with every automatic stage, and each word's
// score is set against whether the word came out exactly as the book writes
// it (letters, and faces after uc).
//
// The FIT books refit the model's weights (printed as the initializer that
// shipped_model() holds) and the threshold that flags 9.5 % of their words;
// the TEST books, which the fit never saw, print the curve: the share of
// words flagged against the share of the wrong words among them, for the
// shipped model and for the one just fitted, and the two figures at the
// shipped threshold (targets: at most 10 % flagged, at least 75 % of the
// wrong words among them). With the corpus at hand, Cathisma 1 as a person
// types it is then converted with the shipped database (data/base) and the
// same two figures printed, for all its words and for the untitled ones:
// reported only, never fitted on.
//
// Usage: bench_review DATABASE_DIR BYTES FIT_BOOK... --test TEST_BOOK...
// bench/review-heldout builds such a database (every book but four) and runs it.

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "rubrikon/bases/title_list.h"
#include "rubrikon/conversion.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/grabber/grab_words.h"
#include "rubrikon/review/review.h"
#include "support/typed_text.h"

using namespace rubrikon;

namespace {

struct Word {
  std::string bytes, faces;
  bool titled = false, numeral = false;
};

std::vector<Word> words_of(const WorkingText& t) {
  std::vector<Word> out;
  for (const auto& [s, len] : review::word_spans(t)) {
    Word w;
    for (int p = s; p < s + len; ++p) {
      const std::uint8_t c = t.at(p);
      w.bytes.push_back(static_cast<char>(c));
      const std::string face = cp1251::uc(t.face_at(p));
      w.titled |= face.find("TITLE") != std::string::npos;
      w.numeral |= c >= '0' && c <= '9';
      w.faces += face + '|';
    }
    out.push_back(std::move(w));
  }
  return out;
}

// One word of a converted book: its features and whether it came out right.
struct Row {
  review::Features f;
  int right;
};

std::string copy_database(const std::string& from) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "rubrikon-bench-review-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  for (const auto& e : std::filesystem::directory_iterator(from))
    if (e.path().extension() == ".txt")
      write_file_atomically(tmpl + "/" + e.path().filename().string(), read_file(e.path().string()));
  return tmpl + "/";
}

// Converts `typed` with the database `db` and sets each word against `want`;
// `all` counts titled words too (a text typed with them spelt out).
bool rows_of(const std::string& typed_bytes, const std::vector<Word>& want, const std::string& db, bool all,
             std::vector<Row>& out, const char* name) {
  WorkingText text = bench::plain_document(typed_bytes);
  bases::TitleList titles;
  const auto database = Database::open(db);
  bases::slova_init(*database, titles);
  Settings settings;
  PassContext ctx;
  ctx.database = database;
  ctx.settings = &settings;
  convert_automatic(text, ctx, titles);
  const std::vector<Word> got = words_of(text);
  const auto features = review::word_features(text);
  if (got.size() > want.size() || got.size() != features.size() || (all && got.size() != want.size())) {
    std::printf("%s: converted text out of step (%zu words against %zu)\n", name, got.size(), want.size());
    return false;
  }
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (!all && (want[i].numeral || want[i].titled)) continue;
    out.push_back({features[i].f, got[i].bytes == want[i].bytes && got[i].faces == want[i].faces ? 1 : 0});
  }
  return true;
}

std::vector<Row> book_rows(const std::vector<std::string>& books, const std::string& db, std::size_t limit) {
  std::vector<Row> rows;
  for (const std::string& b : books) {
    const WorkingText doc = load_document(b);
    std::string typed;
    bench::append_typed(doc, typed, limit);
    while (!typed.empty() && grabber::is_word_char(static_cast<std::uint8_t>(typed.back()))) typed.pop_back();
    const std::size_t before = rows.size();
    if (!rows_of(typed, words_of(doc), db, false, rows, b.c_str())) continue;
    long long wrong = 0;
    for (std::size_t i = before; i < rows.size(); ++i) wrong += !rows[i].right;
    std::printf("  %-36s %7zu words, %6lld wrong (%.2f %%)\n", std::filesystem::path(b).filename().c_str(),
                rows.size() - before, wrong, 100.0 * wrong / std::max<std::size_t>(1, rows.size() - before));
  }
  return rows;
}

struct Caught {
  double flagged, caught, precision;
};

Caught at_threshold(const std::vector<Row>& rows, const review::Model& m) {
  long long f = 0, wrong = 0, fw = 0;
  for (const Row& r : rows) {
    const bool flag = review::score_of(r.f, m) < m.threshold;
    f += flag;
    wrong += !r.right;
    fw += flag && !r.right;
  }
  const double n = static_cast<double>(std::max<std::size_t>(1, rows.size()));
  return {f / n, static_cast<double>(fw) / std::max(1LL, wrong), static_cast<double>(fw) / std::max(1LL, f)};
}

// The scores in rising order, each with its word's answer.
std::vector<std::pair<double, int>> ranked(const std::vector<Row>& rows, const review::Model& m) {
  std::vector<std::pair<double, int>> v;
  for (const Row& r : rows) v.emplace_back(review::score_of(r.f, m), r.right);
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return v;
}

void print_curve(const std::vector<Row>& rows, const review::Model& m, const char* what) {
  const auto v = ranked(rows, m);
  long long wrong = 0;
  for (const auto& [s, r] : v) wrong += !r;
  std::printf("%s: %zu words, %lld wrong (%.2f %%)\n  flagged   wrong among them   precision\n", what, v.size(), wrong,
              100.0 * wrong / std::max<std::size_t>(1, v.size()));
  for (double share : {0.01, 0.02, 0.03, 0.05, 0.075, 0.10, 0.125, 0.15, 0.20, 0.30, 0.50}) {
    const auto n = static_cast<std::size_t>(share * static_cast<double>(v.size()) + 0.5);
    long long caught = 0;
    for (std::size_t i = 0; i < n && i < v.size(); ++i) caught += !v[i].second;
    std::printf("  %6.1f %%   %6.1f %%            %5.1f %%\n", 100 * share, 100.0 * caught / std::max(1LL, wrong),
                100.0 * caught / std::max<std::size_t>(1, n));
  }
}

void print_threshold(const std::vector<Row>& rows, const review::Model& m, const char* what, bool targets) {
  const Caught c = at_threshold(rows, m);
  std::printf("%s at the threshold %.3f: %.2f %% of the words flagged, %.2f %% of the wrong words among them "
              "(precision %.1f %%)",
              what, m.threshold, 100 * c.flagged, 100 * c.caught, 100 * c.precision);
  if (targets)
    std::printf("; targets: at most 10 %% flagged %s, at least 75 %% caught %s", c.flagged <= 0.10 ? "met" : "MISSED",
                c.caught >= 0.75 ? "met" : "MISSED");
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_review DATABASE_DIR BYTES FIT_BOOK... --test TEST_BOOK...\n");
    return 2;
  }
  const std::size_t limit = std::strtoull(argv[2], nullptr, 10);
  std::vector<std::string> fit, test;
  bool in_test = false;
  for (int a = 3; a < argc; ++a) {
    if (std::strcmp(argv[a], "--test") == 0) in_test = true;
    else (in_test ? test : fit).push_back(argv[a]);
  }
  const std::string db = copy_database(argv[1]);

  std::printf("fit books (the database did not learn from them):\n");
  const std::vector<Row> fit_rows = book_rows(fit, db, limit);
  std::vector<review::Features> x;
  std::vector<int> y;
  for (const Row& r : fit_rows) x.push_back(r.f), y.push_back(r.right);
  review::Model fitted;
  fitted.weights = review::fit_weights(x, y);
  {
    const auto v = ranked(fit_rows, fitted);
    const std::size_t n = static_cast<std::size_t>(0.095 * static_cast<double>(v.size()));
    fitted.threshold = v.empty() ? 0.5 : n < v.size() ? v[n].first : 1.0;
  }
  std::printf("fitted weights (feature: weight):\n");
  for (int i = 0; i < review::kFeatureCount; ++i)
    std::printf("  %-20.*s %9.4f\n", static_cast<int>(review::feature_names()[i].size()),
                review::feature_names()[i].data(), fitted.weights[i]);
  std::printf("as shipped_model() holds them: {{");
  for (int i = 0; i < review::kFeatureCount; ++i) std::printf("%s%.4f", i ? ", " : "", fitted.weights[i]);
  std::printf("}, %.4f}\n", fitted.threshold);
  print_threshold(fit_rows, review::shipped_model(), "fit books, shipped model", false);

  if (!test.empty()) {
    std::printf("\ntest books (neither learnt nor fitted on):\n");
    const std::vector<Row> test_rows = book_rows(test, db, limit);
    print_curve(test_rows, review::shipped_model(), "test books, shipped model");
    print_threshold(test_rows, review::shipped_model(), "test books, shipped model", true);
    print_curve(test_rows, fitted, "test books, model just fitted");
    print_threshold(test_rows, fitted, "test books, model just fitted", false);
  }
  std::filesystem::remove_all(std::filesystem::path(db).parent_path());

  // Cathisma 1 typed, with the shipped database: reported only.
  const std::filesystem::path corpus(RUBRIKON_CORPUS_DIR);
  if (!std::filesystem::exists(corpus / "cathisma1-typed.txt") || !std::filesystem::exists(corpus / "cathisma1.rtf")) {
    std::printf("\nCathisma 1 not found in %s: its figures are left out\n", corpus.c_str());
    return 0;
  }
  const std::string shipped = copy_database(std::string(RUBRIKON_SOURCE_DIR) + "/data/base");
  const std::vector<Word> want = words_of(load_document((corpus / "cathisma1.rtf").string()));
  const WorkingText typed = load_document((corpus / "cathisma1-typed.txt").string());
  std::vector<Row> all_rows, untitled_rows;
  const std::string typed_bytes = typed.text();
  std::printf("\nCathisma 1 as typed, the shipped database (reported, not fitted on):\n");
  if (rows_of(typed_bytes, want, shipped, true, all_rows, "Cathisma 1")) {
    rows_of(typed_bytes, want, shipped, false, untitled_rows, "Cathisma 1");
    print_curve(all_rows, review::shipped_model(), "Cathisma 1, all words");
    print_threshold(all_rows, review::shipped_model(), "Cathisma 1, all words", false);
    print_threshold(untitled_rows, review::shipped_model(), "Cathisma 1, untitled words", false);
  }
  std::filesystem::remove_all(std::filesystem::path(shipped).parent_path());
  return 0;
}
