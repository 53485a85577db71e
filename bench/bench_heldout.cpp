// How many untitled words of books the database has not learnt from come
// out exactly as the books write them (letters, and faces after uc). Each
// book is typed as a person types it in modern letters, the first BYTES of
// it (words under a titla keep their written letters), converted with every
// automatic stage, and compared word by word with the book. Build the
// database from the other books (scripts/build-base --out DIR BOOK...) to
// measure what learning gives on unseen text.
//
// Words under a titla are typed as they are written, so the title lines
// meet them already abbreviated: what the figures show of the title lines is
// only what they cost the untitled words (a spelt-out word they abbreviate),
// not what they gain on the titled ones. HELDOUT_SPELL_TITLED=1 types them
// spelt out instead, as the database's title lines undo them (a titla no line
// undoes stays in its letters), as a person types them: the context stage then
// meets its titled neighbours as it does in a user's text.
//
// Usage: bench_heldout DATABASE_DIR BYTES BOOK...
// Prints per book and in all: untitled words right, with the context stage
// and without it, and the commonest wrong words.

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "rubrikon/bases/title_list.h"
#include "rubrikon/context/spelt_out.h"
#include "rubrikon/conversion.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/grabber/grab_words.h"
#include "rubrikon/modern_letters.h"
#include "support/typed_text.h"

using namespace rubrikon;

namespace {

struct Word {
  std::string bytes;
  std::string faces;   // uc faces joined by '|'
  std::string marked;  // the letters, each followed by its face's mark as the context base writes it
  bool titled = false, numeral = false;
};

// The mark of an uc face name, as the context base writes it.
std::string mark_of(const std::string& face) {
  static const std::pair<const char*, const char*> kMarks[] = {
      {"IRMOLOGION BREATHING", ")"},       {"IRMOLOGION ACUTE", "'"},      {"IRMOLOGION GRAVE", "`"},
      {"IRMOLOGION CIRCUMFLEX", "^"},      {"IRMOLOGION BRTHACUTE", ")'"}, {"IRMOLOGION BRTHGRAVE", ")`"},
      {"IRMOLOGION BRTHCIRCUMFLEX", ")^"}, {"IRMOLOGION EROK", "~"}};
  for (const auto& [name, mark] : kMarks)
    if (face == name) return mark;
  return face.find("TITLE") != std::string::npos ? "*" : "";
}

std::vector<Word> words_of(const WorkingText& t) {
  std::vector<Word> out;
  for (int p = 1; p <= t.length();) {
    if (!grabber::is_word_char(t.at(p))) {
      ++p;
      continue;
    }
    Word w;
    for (; p <= t.length() && grabber::is_word_char(t.at(p)); ++p) {
      const std::uint8_t c = t.at(p);
      w.bytes.push_back(static_cast<char>(c));
      const std::string face = cp1251::uc(t.face_at(p));
      w.titled |= face.find("TITLE") != std::string::npos;
      w.numeral |= c >= '0' && c <= '9';
      w.faces += face + '|';
      w.marked.push_back(static_cast<char>(c));
      w.marked += mark_of(face);
    }
    out.push_back(std::move(w));
  }
  return out;
}

// The page bytes of `doc` up to `limit`, every word in modern letters.
std::string typed_text(const WorkingText& doc, std::size_t limit, const context::SpeltOut* spelt) {
  std::string out;
  bench::append_typed(doc, out, limit, spelt);
  // Cut at a word's end.
  while (!out.empty() && grabber::is_word_char(static_cast<std::uint8_t>(out.back()))) out.pop_back();
  return out;
}

std::vector<Word> convert(const std::string& typed, const std::string& db, bool context_stage) {
  WorkingText text = bench::plain_document(typed);
  bases::TitleList titles;
  const auto database = Database::open(db);
  bases::slova_init(*database, titles);
  Settings settings;
  settings.context_stage = context_stage;
  PassContext ctx;
  ctx.database = database;
  ctx.settings = &settings;
  convert_automatic(text, ctx, titles);
  return words_of(text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_heldout DATABASE_DIR BYTES BOOK...\n");
    return 2;
  }
  const std::string shipped = argv[1];
  const std::size_t limit = std::strtoull(argv[2], nullptr, 10);
  std::string tmpl = (std::filesystem::temp_directory_path() / "rubrikon-bench-heldout-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string db = tmpl + "/";
  for (const auto& e : std::filesystem::directory_iterator(shipped))
    if (e.path().extension() == ".txt")
      write_file_atomically(db + e.path().filename().string(), read_file(e.path().string()));

  // HELDOUT_WORDS=FILE writes every untitled word: right (1/0), the book's form, the converted one
  // (letters with their marks), right without the context stage (1/0), the keys of both in modern letters.
  FILE* dump = std::getenv("HELDOUT_WORDS") ? std::fopen(std::getenv("HELDOUT_WORDS"), "w") : nullptr;
  const auto title_db = Database::open(db);
  bases::TitleList title_list;
  bases::slova_init(*title_db, title_list);
  const context::SpeltOut spelt(title_list);
  const char* spell = std::getenv("HELDOUT_SPELL_TITLED");
  const bool spell_titled = spell && std::string(spell) == "1";
  long long all = 0, right = 0, right_plain = 0, titled_all = 0;
  std::map<std::string, int> wrong;
  for (int a = 3; a < argc; ++a) {
    const WorkingText doc = load_document(argv[a]);
    const std::string typed = typed_text(doc, limit, spell_titled ? &spelt : nullptr);
    const std::vector<Word> book_all = words_of(doc);
    const std::vector<Word> got = convert(typed, db, true), got_plain = convert(typed, db, false);
    if (got.size() != got_plain.size() || got.size() > book_all.size()) {
      std::printf("%s: converted text out of step (%zu words, %zu without context)\n", argv[a], got.size(),
                  got_plain.size());
      continue;
    }
    long long n = 0, r = 0, rp = 0, t = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const Word& want = book_all[i];
      if (want.numeral) continue;
      if (want.titled) {
        ++t;
        continue;
      }
      ++n;
      const bool ok = got[i].bytes == want.bytes && got[i].faces == want.faces;
      r += ok;
      rp += got_plain[i].bytes == want.bytes && got_plain[i].faces == want.faces;
      if (dump)
        std::fprintf(dump, "%d\t%s\t%s\t%d\t%s\t%s\n", ok ? 1 : 0, cp1251::to_utf8(want.marked).c_str(),
                     cp1251::to_utf8(got[i].marked).c_str(),
                     got_plain[i].bytes == want.bytes && got_plain[i].faces == want.faces ? 1 : 0,
                     cp1251::to_utf8(modern_letters(cp1251::lc(want.bytes))).c_str(),
                     cp1251::to_utf8(modern_letters(cp1251::lc(got[i].bytes))).c_str());
      if (!ok) ++wrong[cp1251::to_utf8(want.marked) + " <- " + cp1251::to_utf8(got[i].marked)];
    }
    std::printf("%-40s untitled %7lld  right %.2f %%  without context %.2f %%  (titled %lld)\n",
                std::filesystem::path(argv[a]).filename().c_str(), n, 100.0 * r / n, 100.0 * rp / n, t);
    all += n;
    right += r;
    right_plain += rp;
    titled_all += t;
  }
  std::printf("ALL untitled %lld  right %.2f %%  without context %.2f %%  (titled %lld)\n", all,
              100.0 * right / std::max(1LL, all), 100.0 * right_plain / std::max(1LL, all), titled_all);
  std::vector<std::pair<int, std::string>> top;
  for (const auto& [k, v] : wrong) top.push_back({v, k});
  std::sort(top.rbegin(), top.rend());
  for (std::size_t i = 0; i < top.size() && i < 40; ++i)
    std::printf("  %5d  %s\n", top[i].first, top[i].second.c_str());
  if (dump) std::fclose(dump);
  std::filesystem::remove_all(tmpl);
  return 0;
}
