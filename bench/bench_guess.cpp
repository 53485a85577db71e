// What the guess gives on words the corpus never has. Each held-out book is
// typed in modern letters (as bench_heldout types it), converted with every
// automatic stage with the guess and without it, and compared word by word
// with the book (untitled words: letters, and faces after uc). A word is
// unseen when no other book of the corpus has it (its modern letters, case
// ignored); the others are the words the corpus has, which the guess must
// leave no worse.
//
// Build the database from the other books first:
//   scripts/build-base --out DIR $(ls CORPUS/*.txt.xz | grep -v -e BOOK1 -e BOOK2 ...)
// Usage: bench_guess DATABASE_DIR CORPUS_DIR BOOK...
// Prints per book and in all: unseen words right with the guess and without
// it, the known words right with and without and how many got better or
// worse; with GUESS_WORDS=FILE, every unseen, guessed or wrong word (its book, unseen or known,
// right 1/0, the book's word, the converted one, each with its accent after
// its letter as ' ` ^ and a breathing as ), the support of the accent guessed,
// the character after the word: w for a word, else the first one other than a blank);
// GUESS_WORDS_ALL=1 lists every untitled word.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "rubrikon/bases/title_list.h"
#include "rubrikon/conversion.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/grabber/grab_words.h"
#include "rubrikon/modern_letters.h"
#include "support/learning_books.h"
#include "support/typed_text.h"

using namespace rubrikon;

namespace {

struct Word {
  int start = 0;
  std::string bytes;
  std::string faces;  // uc faces joined by '|'
  bool titled = false, numeral = false;
  char next = ' ';  // the first character after the word other than a blank (w: a word)
};

std::vector<Word> words_of(const WorkingText& t) {
  std::vector<Word> out;
  for (int p = 1; p <= t.length();) {
    if (!grabber::is_word_char(t.at(p))) {
      ++p;
      continue;
    }
    Word w;
    w.start = p;
    for (; p <= t.length() && grabber::is_word_char(t.at(p)); ++p) {
      const std::uint8_t c = t.at(p);
      w.bytes.push_back(static_cast<char>(c));
      const std::string face = cp1251::uc(t.face_at(p));
      w.titled |= face.find("TITLE") != std::string::npos;
      w.numeral |= c >= '0' && c <= '9';
      w.faces += face + '|';
    }
    int q = p;
    while (q <= t.length() && (t.at(q) == ' ' || t.at(q) == 0xA0)) ++q;
    w.next = q > t.length() ? '$' : grabber::is_word_char(t.at(q)) ? 'w' : static_cast<char>(t.at(q));
    out.push_back(std::move(w));
  }
  return out;
}

std::string key_of(const Word& w) { return cp1251::uc(modern_letters(cp1251::lc(w.bytes))); }

std::vector<Word> convert(const std::string& typed, const std::string& db, bool guess, GuessStats* stats) {
  WorkingText text = bench::plain_document(typed);
  bases::TitleList titles;
  const auto database = Database::open(db);
  bases::slova_init(*database, titles);
  Settings settings;
  settings.guess_unknown = guess;
  PassContext ctx;
  ctx.database = database;
  ctx.settings = &settings;
  ConversionStats s;
  convert_automatic(text, ctx, titles, &s);
  if (stats) *stats = s.guess;
  return words_of(text);
}

bool same(const Word& a, const Word& b) { return a.bytes == b.bytes && a.faces == b.faces; }

// A word's letters in UTF-8 with its accents after their letters (' acute,
// ` grave, ^ circumflex) and ) after a breathing, for the word list.
std::string marked(const Word& w) {
  std::string out;
  std::size_t at = 0;
  for (const char c : w.bytes) {
    const std::size_t bar = w.faces.find('|', at);
    const std::string_view face = std::string_view(w.faces).substr(at, bar - at);
    at = bar + 1;
    out += cp1251::to_utf8(std::string(1, c));
    const grabber::FaceAccent a = grabber::face_accent(face);
    if (grabber::joins_breathing(a) || face.find("BRTH") != std::string_view::npos) out += ')';
    switch (grabber::plain_accent(a)) {
      case grabber::FaceAccent::Acute:
        out += '\'';
        break;
      case grabber::FaceAccent::Grave:
        out += '`';
        break;
      case grabber::FaceAccent::Circumflex:
        out += '^';
        break;
      default:
        break;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_guess DATABASE_DIR CORPUS_DIR BOOK...\n");
    return 2;
  }
  const std::string shipped = argv[1];
  std::set<std::string> held;
  for (int a = 3; a < argc; ++a) held.insert(std::filesystem::canonical(argv[a]).string());

  // The words of every other book.
  const auto t0 = std::chrono::steady_clock::now();
  std::unordered_set<std::string> known;
  for (const auto& book : bench::learning_books(argv[2])) {
    if (held.count(std::filesystem::canonical(book).string())) continue;
    for (const Word& w : words_of(load_document(book.string())))
      if (!w.titled && !w.numeral) known.insert(key_of(w));
  }
  std::printf("words of the other books: %zu (read in %.1f s)\n", known.size(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

  std::string tmpl = (std::filesystem::temp_directory_path() / "rubrikon-bench-guess-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string db = tmpl + "/";
  for (const auto& e : std::filesystem::directory_iterator(shipped))
    if (e.path().extension() == ".txt")
      write_file_atomically(db + e.path().filename().string(), read_file(e.path().string()));

  const bool all_words = std::getenv("GUESS_WORDS_ALL") != nullptr;
  FILE* dump = std::getenv("GUESS_WORDS") ? std::fopen(std::getenv("GUESS_WORDS"), "w") : nullptr;
  long long all_unseen = 0, all_right = 0, all_right_off = 0, all_known = 0, all_known_right = 0, all_known_off = 0,
            all_better = 0, all_worse = 0;
  for (int a = 3; a < argc; ++a) {
    const WorkingText doc = load_document(argv[a]);
    std::string typed;
    bench::append_typed(doc, typed, std::string::npos);
    const std::vector<Word> book = words_of(doc);
    GuessStats stats;
    const auto c0 = std::chrono::steady_clock::now();
    const std::vector<Word> on = convert(typed, db, true, &stats);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
    const std::vector<Word> off = convert(typed, db, false, nullptr);
    if (on.size() != off.size() || on.size() != book.size()) {
      std::printf("%s: converted text out of step (%zu words, %zu without the guess, %zu in the book)\n", argv[a],
                  on.size(), off.size(), book.size());
      continue;
    }
    // The support of each guessed word, by its start in the converted text.
    std::vector<const GuessedWord*> support(static_cast<std::size_t>(typed.size()) + 2, nullptr);
    for (const GuessedWord& g : stats.words)
      if (g.start >= 0 && static_cast<std::size_t>(g.start) < support.size())
        support[static_cast<std::size_t>(g.start)] = &g;
    long long unseen = 0, right = 0, right_off = 0, n_known = 0, known_right = 0, known_off = 0, better = 0, worse = 0;
    for (std::size_t i = 0; i < book.size(); ++i) {
      const Word& want = book[i];
      if (want.titled || want.numeral) continue;
      const bool ok = same(on[i], want), ok_off = same(off[i], want);
      const bool seen = known.count(key_of(want)) > 0;
      if (dump) {
        const GuessedWord* g = static_cast<std::size_t>(on[i].start) < support.size()
                                   ? support[static_cast<std::size_t>(on[i].start)]
                                   : nullptr;
        if (g || !seen || !ok || all_words)
          std::fprintf(dump, "%s\t%s\t%d\t%s\t%s\t%lld/%lld\t%c\n", std::filesystem::path(argv[a]).filename().c_str(),
                       seen ? "known" : "unseen", ok ? 1 : 0, marked(want).c_str(), marked(on[i]).c_str(),
                       g ? static_cast<long long>(g->accent_agree) : 0LL,
                       g ? static_cast<long long>(g->accent_of) : 0LL, want.next);
      }
      if (seen) {
        ++n_known;
        known_right += ok;
        known_off += ok_off;
        better += ok && !ok_off;
        worse += !ok && ok_off;
        continue;
      }
      ++unseen;
      right += ok;
      right_off += ok_off;
    }
    std::printf(
        "%-28s unseen %5lld  right %6.2f %% (without the guess %.2f %%)  known %6lld  right %.3f %% (without "
        "%.3f %%)  better %lld  worse %lld  guessed %d  %.2f s\n",
        std::filesystem::path(argv[a]).filename().c_str(), unseen, 100.0 * right / std::max(1LL, unseen),
        100.0 * right_off / std::max(1LL, unseen), n_known, 100.0 * known_right / std::max(1LL, n_known),
        100.0 * known_off / std::max(1LL, n_known), better, worse, stats.guessed, seconds);
    all_unseen += unseen;
    all_right += right;
    all_right_off += right_off;
    all_known += n_known;
    all_known_right += known_right;
    all_known_off += known_off;
    all_better += better;
    all_worse += worse;
  }
  std::printf(
      "ALL unseen %lld  right %lld (%.2f %%, target 60 %%; without the guess %lld)  known %lld  right %lld "
      "(without the guess %lld)  better %lld  worse %lld (target 0)\n",
      all_unseen, all_right, 100.0 * all_right / std::max(1LL, all_unseen), all_right_off, all_known, all_known_right,
      all_known_off, all_better, all_worse);
  if (dump) std::fclose(dump);
  std::filesystem::remove_all(tmpl);
  return 0;
}
