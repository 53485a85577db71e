// How well the review marks point at the wrong words. Books the database
// has not learnt from are typed as a person types them in modern letters
// (the first BYTES of each; words under a titla keep their written letters,
// and are left out of the count with the letter numerals, as in
// bench_heldout), converted with every automatic stage, and each word's
// score is set against whether the word came out exactly as the book writes
// it (letters, and faces after uc).
//
// The FIT books refit the model's weights (printed as the initializer that
// shipped_model() holds) and the threshold under which 10 % of their words lie;
// the TEST books, which the fit never saw, print the curve: the share of
// words flagged against the share of the wrong words among them, for the
// shipped model and for the one just fitted, and the two figures at the
// shipped threshold (targets: at most 10 % flagged, at least 75 % of the
// wrong words among them). With the corpus at hand, Cathisma 1 as a person
// types it is then converted with the shipped database (data/base) and the
// same two figures printed, for all its words and for the untitled ones:
// reported only, never fitted on.
//
// With --spelt-out MAP (bench/review-spelt-out writes it), the titled words
// that MAP spells out are typed so and counted too.
//
// The score reads the database's error base (errbasen.txt) as the program
// does: bench/review-heldout's database has one made by folds of its own
// books, so that neither the fit nor the test books are in it.
//
// Usage: bench_review DATABASE_DIR BYTES [--spelt-out MAP] FIT_BOOK... --test TEST_BOOK...
// bench/review-heldout builds such a database (every book but four) and runs it.
//
// bench_review --record OUT DATABASE_DIR BYTES [--spelt-out MAP] BOOK...
// converts the books as above and adds each counted word to the error base
// OUT (scripts/build-errors, which builds the shipped one, runs it once a fold).

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/conversion.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/grabber/grab_words.h"
#include "rubrikon/modern_letters.h"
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
  bool titled;  // the book writes it under a titla
};

// REVIEW_WORDS=FILE: every word of the fit books, for study: right (1/0), the
// book's bytes, the converted ones, the features that are not 0.
FILE* g_dump = nullptr;

// REVIEW_DROP=PREFIX,...: the features whose names begin so are left out
// (set to 0) everywhere, to see what each group of them brings.
std::vector<int> g_dropped;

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
// `counted`: which words count (all when null).
bool rows_of(const std::string& typed_bytes, const std::vector<Word>& want, const std::string& db,
             const std::vector<char>* counted, std::vector<Row>& out, const char* name) {
  const bool all = counted == nullptr;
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
  const auto features = review::word_features(text, review::error_base(*database).get());
  if (got.size() > want.size() || got.size() != features.size() || (all && got.size() != want.size())) {
    std::printf("%s: converted text out of step (%zu words against %zu)\n", name, got.size(), want.size());
    return false;
  }
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (counted && (i >= counted->size() || !(*counted)[i])) continue;
    out.push_back(
        {features[i].f, got[i].bytes == want[i].bytes && got[i].faces == want[i].faces ? 1 : 0, want[i].titled});
    for (int k : g_dropped) out.back().f[k] = 0;
    if (g_dump) {
      std::fprintf(g_dump, "%d\t%s\t%s\t%s\t%s", out.back().right, cp1251::to_utf8(want[i].bytes).c_str(),
                   cp1251::to_utf8(got[i].bytes).c_str(), want[i].faces.c_str(), got[i].faces.c_str());
      for (int k = 1; k < review::kFeatureCount; ++k)
        if (out.back().f[k] != 0)
          std::fprintf(g_dump, "\t%.*s=%.2f", static_cast<int>(review::feature_names()[k].size()),
                       review::feature_names()[k].data(), out.back().f[k]);
      std::fprintf(g_dump, "\n");
    }
  }
  return true;
}

// Titled words as typed spelt out: written letters and uc faces -> typed.
using SpeltOut = std::map<std::pair<std::string, std::string>, std::string>;

SpeltOut read_spelt_out(const std::string& path) {
  SpeltOut map;
  std::string line;
  const std::string data = read_file(path);
  std::size_t at = 0;
  while (at < data.size()) {
    std::size_t end = data.find('\n', at);
    if (end == std::string::npos) end = data.size();
    line = data.substr(at, end - at);
    at = end + 1;
    const std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
    if (t1 == std::string::npos || t2 == std::string::npos) continue;
    map[{cp1251::from_utf8(line.substr(0, t1)), line.substr(t1 + 1, t2 - t1 - 1)}] =
        cp1251::from_utf8(line.substr(t2 + 1));
  }
  return map;
}

// `doc` as a person types it, up to `limit` bytes, ending at a word's end:
// every word in modern letters, a titled word spelt out when `spelt` has
// it. `counted` gets, per word typed, whether it counts: untitled words and
// the titled ones spelt out, letter numerals and digits aside.
std::string typed_book(const WorkingText& doc, std::size_t limit, const SpeltOut& spelt, std::vector<char>& counted) {
  std::string out, word, faces;
  bool titled = false, digits = false;
  auto flush = [&] {
    if (word.empty()) return;
    bool count = !titled && !digits;
    std::string typed = modern_letters(word);
    if (titled) {
      const auto it = spelt.find({word, faces});
      if (it != spelt.end()) typed = it->second, count = true;
    }
    out += typed;
    counted.push_back(count ? 1 : 0);
    word.clear();
    faces.clear();
    titled = digits = false;
  };
  for (int p = 1; p <= doc.length() && out.size() < limit; ++p) {
    const std::uint8_t b = doc.at(p);
    if (grabber::is_word_char(b)) {
      word.push_back(static_cast<char>(b));
      const std::string face = cp1251::uc(doc.face_at(p));
      titled |= face.find("TITLE") != std::string::npos;
      digits |= b >= '0' && b <= '9';
      faces += face + '|';
      continue;
    }
    flush();
    out.push_back(cp1251::from_unicode(doc.unicode_at(p)) || doc.unicode_at(p) < 0x80 ? static_cast<char>(b) : ' ');
  }
  // The last word may be cut: it goes.
  if (!word.empty()) word.clear();
  while (!out.empty() && grabber::is_word_char(static_cast<std::uint8_t>(out.back()))) out.pop_back();
  return out;
}

std::vector<Row> book_rows(const std::vector<std::string>& books, const std::string& db, std::size_t limit,
                           const SpeltOut& spelt) {
  std::vector<Row> rows;
  for (const std::string& b : books) {
    const WorkingText doc = load_document(b);
    std::vector<char> counted;
    const std::string typed = typed_book(doc, limit, spelt, counted);
    const std::size_t before = rows.size();
    if (!rows_of(typed, words_of(doc), db, &counted, rows, b.c_str())) continue;
    long long wrong = 0;
    for (std::size_t i = before; i < rows.size(); ++i) wrong += !rows[i].right;
    std::printf("  %-36s %7zu words, %6lld wrong (%.2f %%)\n", std::filesystem::path(b).filename().c_str(),
                rows.size() - before, wrong, 100.0 * wrong / std::max<std::size_t>(1, rows.size() - before));
  }
  return rows;
}

// The share of the fit books' words the threshold is set to flag.
constexpr double kFlag = 0.10;

std::vector<Row> untitled_only(const std::vector<Row>& rows) {
  std::vector<Row> out;
  for (const Row& r : rows)
    if (!r.titled) out.push_back(r);
  return out;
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
  std::printf(
      "%s at the threshold %.3f: %.2f %% of the words flagged, %.2f %% of the wrong words among them "
      "(precision %.1f %%)",
      what, m.threshold, 100 * c.flagged, 100 * c.caught, 100 * c.precision);
  if (targets)
    std::printf("; targets: at most 10 %% flagged %s, at least 75 %% caught %s", c.flagged <= 0.10 ? "met" : "MISSED",
                c.caught >= 0.75 ? "met" : "MISSED");
  std::printf("\n");
}

// The rows with the features `dropped` set to 0.
std::vector<Row> without(std::vector<Row> rows, const std::vector<int>& dropped) {
  for (Row& r : rows)
    for (int k : dropped) r.f[k] = 0;
  return rows;
}

// Fits a model on `rows` without the features `dropped`, its threshold the
// score under which kFlag of their words lie, and prints it as
// shipped_model() holds it.
review::Model fit_model(const std::vector<Row>& all, const std::vector<int>& dropped, const char* what) {
  const std::vector<Row> rows = without(all, dropped);
  std::vector<review::Features> x;
  std::vector<int> y;
  for (const Row& r : rows) x.push_back(r.f), y.push_back(r.right);
  review::Model fitted;
  fitted.weights = review::fit_weights(x, y);
  const auto v = ranked(rows, fitted);
  const auto n = static_cast<std::size_t>(kFlag * static_cast<double>(v.size()));
  fitted.threshold = n < v.size() ? v[n].first : 1.0;
  std::printf("fitted weights%s (feature: weight):\n", what);
  for (int i = 0; i < review::kFeatureCount; ++i)
    std::printf("  %-20.*s %9.4f\n", static_cast<int>(review::feature_names()[i].size()),
                review::feature_names()[i].data(), fitted.weights[i]);
  // Without the error base, the features before its own.
  int count = review::kFeatureCount;
  while (count > 0 && std::find(dropped.begin(), dropped.end(), count - 1) != dropped.end()) --count;
  std::printf("as shipped_model() holds them%s: {{", what);
  for (int i = 0; i < count; ++i) std::printf("%s%.4f", i ? ", " : "", fitted.weights[i]);
  std::printf("}, %.4f}\n", fitted.threshold);
  return fitted;
}

// --record: each book typed, converted with `db`, and every counted word
// added to `errors` under its keys, wrong when it differs from the book.
// With `usage`, the books are converted following that usage of the titla
// (a book of the Bible's usage as such); `untitled_only` leaves out every word
// that the book or the conversion titles (a book of neither usage, whose
// titlas say nothing of the program's).
void record_books(const std::vector<std::string>& books, const std::string& db, std::size_t limit,
                  const SpeltOut& spelt, TitleUsage usage, bool untitled_only, review::ErrorBase& errors) {
  const auto database = Database::open(db);
  bases::TitleList titles;
  bases::slova_init(*database, titles, usage);
  for (const std::string& b : books) {
    const WorkingText doc = load_document(b);
    std::vector<char> counted;
    const std::vector<Word> want = words_of(doc);
    WorkingText text = bench::plain_document(typed_book(doc, limit, spelt, counted));
    Settings settings;
    settings.title_usage = usage;
    PassContext ctx;
    ctx.database = database;
    ctx.settings = &settings;
    convert_automatic(text, ctx, titles);
    const std::vector<Word> got = words_of(text);
    const auto spans = review::word_spans(text);
    if (got.size() > want.size() || got.size() > counted.size()) {
      std::fprintf(stderr, "%s: converted text out of step (%zu words against %zu)\n", b.c_str(), got.size(),
                   want.size());
      std::exit(1);
    }
    long long n = 0, wrong = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (!counted[i] || (untitled_only && (want[i].titled || got[i].titled))) continue;
      const bool right = got[i].bytes == want[i].bytes && got[i].faces == want[i].faces;
      const auto& [s, len] = spans[i];
      errors.add(review::word_key(text, s, len), review::form_key(text, s, len), {1, right ? 0 : 1});
      ++n;
      wrong += !right;
    }
    std::fprintf(stderr, "  %-36s %7lld words, %6lld wrong\n", std::filesystem::path(b).filename().c_str(), n, wrong);
  }
}

// bench_review --record OUT DATABASE_DIR BYTES [--spelt-out MAP] [--usage=bible]
//              [--untitled-only] BOOK...:
// adds the books' words to the error base OUT (made when missing).
int record(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: bench_review --record OUT DATABASE_DIR BYTES [--spelt-out MAP] [--usage=bible] "
                 "[--untitled-only] BOOK...\n");
    return 2;
  }
  const std::string out = argv[2];
  const std::size_t limit = std::strtoull(argv[4], nullptr, 10);
  SpeltOut spelt;
  std::vector<std::string> books;
  TitleUsage usage = TitleUsage::Service;
  bool untitled_only = false;
  for (int a = 5; a < argc; ++a) {
    if (std::strcmp(argv[a], "--spelt-out") == 0 && a + 1 < argc)
      spelt = read_spelt_out(argv[++a]);
    else if (std::strcmp(argv[a], "--usage=bible") == 0)
      usage = TitleUsage::Bible;
    else if (std::strcmp(argv[a], "--untitled-only") == 0)
      untitled_only = true;
    else
      books.push_back(argv[a]);
  }
  review::ErrorBase errors = std::filesystem::exists(out) ? review::read_error_base(out) : review::ErrorBase{};
  const std::string db = copy_database(argv[3]);
  if (!books.empty()) record_books(books, db, limit, spelt, usage, untitled_only, errors);
  std::filesystem::remove_all(std::filesystem::path(db).parent_path());
  bases::rewrite_lines(out, errors.lines());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--record") == 0) return record(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_review DATABASE_DIR BYTES [--spelt-out MAP] FIT_BOOK... --test TEST_BOOK...\n");
    return 2;
  }
  const std::size_t limit = std::strtoull(argv[2], nullptr, 10);
  std::vector<std::string> fit, test;
  bool in_test = false;
  SpeltOut spelt;
  for (int a = 3; a < argc; ++a) {
    if (std::strcmp(argv[a], "--spelt-out") == 0 && a + 1 < argc)
      spelt = read_spelt_out(argv[++a]);
    else if (std::strcmp(argv[a], "--test") == 0)
      in_test = true;
    else
      (in_test ? test : fit).push_back(argv[a]);
  }
  const std::string db = copy_database(argv[1]);
  if (const char* drop = std::getenv("REVIEW_DROP")) {
    std::string list = drop;
    for (std::size_t at = 0; at <= list.size();) {
      std::size_t end = list.find(',', at);
      if (end == std::string::npos) end = list.size();
      const std::string prefix = list.substr(at, end - at);
      for (int k = 1; k < review::kFeatureCount && !prefix.empty(); ++k)
        if (review::feature_names()[k].starts_with(prefix)) g_dropped.push_back(k);
      at = end + 1;
    }
  }

  const auto errors = review::error_base(*Database::open(db));
  const review::Model& shipped_model = review::shipped_model(errors.get());
  std::printf("error base: %zu lines\n", errors->size());
  std::printf("fit books (the database did not learn from them):\n");
  if (const char* path = std::getenv("REVIEW_WORDS")) g_dump = std::fopen(path, "w");
  const std::vector<Row> fit_rows = book_rows(fit, db, limit, spelt);
  if (g_dump) std::fclose(g_dump), g_dump = nullptr;
  // The model fitted with every feature, and the one fitted without the
  // error base's (for a database that has none).
  std::vector<int> error_features;
  for (int k = 1; k < review::kFeatureCount; ++k)
    if (review::feature_names()[k].starts_with("err_")) error_features.push_back(k);
  const review::Model fitted = fit_model(fit_rows, {}, "");
  const review::Model fitted_without = fit_model(fit_rows, error_features, " without an error base");
  print_threshold(fit_rows, shipped_model, "fit books, shipped model", false);

  if (!test.empty()) {
    std::printf("\ntest books (neither learnt nor fitted on):\n");
    const std::vector<Row> test_rows = book_rows(test, db, limit, spelt);
    print_curve(test_rows, shipped_model, "test books, shipped model");
    print_threshold(test_rows, shipped_model, "test books, shipped model", true);
    print_threshold(untitled_only(test_rows), shipped_model, "test books, untitled words, shipped model", true);
    print_curve(test_rows, fitted, "test books, model just fitted");
    print_threshold(test_rows, fitted, "test books, model just fitted", false);
    print_threshold(untitled_only(test_rows), fitted, "test books, untitled words, model just fitted", false);
    const std::vector<Row> plain = without(test_rows, error_features);
    print_curve(plain, review::shipped_model(nullptr), "test books, without an error base, shipped model");
    print_threshold(plain, review::shipped_model(nullptr), "test books, without an error base, shipped model", false);
    print_threshold(plain, fitted_without, "test books, without an error base, model just fitted", false);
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
  std::vector<char> untitled;
  for (const Word& w : want) untitled.push_back(!w.titled && !w.numeral);
  if (rows_of(typed_bytes, want, shipped, nullptr, all_rows, "Cathisma 1")) {
    rows_of(typed_bytes, want, shipped, &untitled, untitled_rows, "Cathisma 1");
    const review::Model& m = review::shipped_model(review::error_base(*Database::open(shipped)).get());
    print_curve(all_rows, m, "Cathisma 1, all words");
    print_threshold(all_rows, m, "Cathisma 1, all words", false);
    print_threshold(untitled_rows, m, "Cathisma 1, untitled words", false);
  }
  std::filesystem::remove_all(std::filesystem::path(shipped).parent_path());
  return 0;
}
