// The title lines (data/base/titbasen.txt and the titled lines of titbase2.txt,
// made by scripts/build-titles from data/handmade/titles.tab and the corpus)
// against the titled words of the learning corpus: how many of the corpus's
// titled words (letter numerals aside) come out exactly, bytes and faces,
// when their spelt-out form is typed in modern letters and converted.
//
// The corpus does not say what a titled word stands for, so its spelt-out form
// is made from the lines themselves: every titla of the word is undone by the
// line that would have put it there (its abbreviation, with the titla on the
// same letter, back to the full letters), and the whole word is then written
// as a person types it (modern letters, no final hard sign). Such a word counts
// only if converting that typed form gives the corpus form exactly; a word no
// line undoes is not reproduced.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <vector>

#include "core/support/corpus.h"
#include "core/support/fixtures.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/char_classes.h"
#include "rubrikon/conversion.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/file_io.h"
#include "rubrikon/pass_context.h"
#include "rubrikon/passes/hard_sign.h"
#include "rubrikon/passes/titles.h"
#include "rubrikon/unicode/church_slavonic.h"
#include "rubrikon/unicode/church_slavonic_reader.h"
#include "rubrikon/xz.h"

using namespace rubrikon;
using rubrikon::cp1251::operator""_cp;

namespace {

namespace fs = std::filesystem;

bool is_titled_face(const std::string& face) { return cp1251::uc(face).find("TITLE") != std::string::npos; }

std::string lower_face(const std::string& face) { return cp1251::lc(face); }

// A titled word in the 8-bit encoding: its bytes and one face per byte.
struct Form {
  std::string bytes;
  std::vector<std::string> faces;
  bool operator<(const Form& o) const { return std::tie(bytes, faces) < std::tie(o.bytes, o.faces); }
};

// The value of a letter as a numeral, or 0.
int numeral_value(std::uint8_t b) {
  static const std::map<std::uint8_t, int> values = [] {
    std::map<std::uint8_t, int> m;
    const std::pair<std::string, int> letters[] = {
        {"а"_cp, 1},   {"в"_cp, 2},   {"г"_cp, 3},   {"д"_cp, 4},   {"e", 5},      {"е"_cp, 5},   {"s", 6},
        {"з"_cp, 7},   {"и"_cp, 8},   {"f", 9},      {"i", 10},     {"к"_cp, 20},  {"л"_cp, 30},  {"м"_cp, 40},
        {"н"_cp, 50},  {"x", 60},     {"o", 70},     {"о"_cp, 70},  {"п"_cp, 80},  {"ч"_cp, 90},  {"р"_cp, 100},
        {"с"_cp, 200}, {"т"_cp, 300}, {"v", 400},    {"у"_cp, 400}, {"ф"_cp, 500}, {"х"_cp, 600}, {"p", 700},
        {"w", 800},    {"t", 800},    {"ц"_cp, 900},
    };
    for (const auto& [s, v] : letters) m[static_cast<std::uint8_t>(s[0])] = v;
    return m;
  }();
  const auto it = values.find(cp1251::lower(b));
  return it == values.end() ? 0 : it->second;
}

// A letter numeral: numeral letters only, the titla its one mark, the values
// falling (the teens write their unit before the ten).
bool is_numeral(const Form& f) {
  std::vector<int> v;
  for (std::size_t i = 0; i < f.bytes.size(); ++i) {
    const int n = numeral_value(static_cast<std::uint8_t>(f.bytes[i]));
    if (n == 0) return false;
    if (lower_face(f.faces[i]) != "irmologion" && !is_titled_face(f.faces[i])) return false;
    v.push_back(n);
  }
  if (v.size() >= 2 && v.back() == 10 && v[v.size() - 2] < 10) std::swap(v[v.size() - 1], v[v.size() - 2]);
  for (std::size_t i = 0; i + 1 < v.size(); ++i)
    if (v[i] <= v[i + 1]) return false;
  return true;
}

struct CorpusWords {
  std::map<Form, long> titled;           // numerals aside
  std::map<std::string, long> untitled;  // by their bytes
  long numerals = 0;
};

// Every word of the learning corpus with its count.
CorpusWords corpus_words() {
  std::vector<fs::path> books;
  for (const auto& e : fs::directory_iterator(test::corpus_file("learning")))
    if (e.path().extension() == ".xz") books.push_back(e.path());
  std::sort(books.begin(), books.end());
  CorpusWords out;
  for (const fs::path& book : books) {
    const WorkingText t = unicode::read_church_slavonic(xz_decompress(read_file(book.string()), book.string())).text;
    for (const auto& w : test::words_of(t)) {
      Form f{w.bytes, {}};
      bool titled = false;
      for (std::size_t i = 0; i < w.bytes.size(); ++i) {
        f.faces.push_back(t.face_at(w.pos + static_cast<int>(i)));
        titled |= is_titled_face(f.faces.back());
      }
      if (!titled)
        ++out.untitled[w.bytes];
      else if (is_numeral(f))
        ++out.numerals;
      else
        ++out.titled[f];
    }
  }
  return out;
}

enum class Around { Nothing, ShippedBases };

// The database the lines are measured with: the title lines alone (every
// other base empty) or the shipped database.
void make_database(const test::TempDir& db, Around around) {
  const fs::path source = RUBRIKON_SOURCE_DIR;
  for (const auto& e : fs::directory_iterator(source / "data" / "base"))
    if (e.path().extension() == ".txt")
      db.write_raw(e.path().filename().string(),
                   around == Around::ShippedBases ? read_file(e.path().string()) : std::string());
  if (around == Around::Nothing)
    for (const char* name : {"titbasen.txt", "titbase2.txt"}) db.write_raw(name, test::shipped_title_lines(name));
}

// The Irmologion letters of a word as a person types them in modern letters.
std::string typed_letters(const std::string& lower) {
  std::string out;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const char c = lower[i];
    const char prev = i > 0 ? lower[i - 1] : '\0';
    switch (c) {
      case 'w':
      case 'o':
        out += "о"_cp;
        break;
      case 'e':
        out += "е"_cp;
        break;
      case 'i':
        out += "и"_cp;
        break;
      case 'f':
        out += "ф"_cp;
        break;
      case 's':
        out += "з"_cp;
        break;
      case 'u':
        out += "у"_cp;
        break;
      case 'z':
        out += "я"_cp;
        break;
      case 't':
        out += "от"_cp;
        break;
      case 'x':
        out += "кс"_cp;
        break;
      case 'p':
        out += "пс"_cp;
        break;
      case 'v':
        out += (prev == "а"_cp[0] || prev == "е"_cp[0] || prev == 'e') ? "в"_cp : "и"_cp;
        break;
      default:
        out += static_cast<unsigned char>(c) == 0xFD ? "е"_cp : std::string(1, c);  // э is the iat
    }
  }
  if (out.size() >= 2 && static_cast<unsigned char>(out.back()) == 0xFA &&
      is_consonant(static_cast<std::uint8_t>(out[out.size() - 2])))
    out.pop_back();
  return out;
}

// The spelt-out typed form of a titled word, undoing each titla by the line
// that puts it there; empty when no line does.
std::string spelt_out(const Form& f, const bases::TitleList& list) {
  std::string word = cp1251::lc(f.bytes);
  std::vector<int> titled;  // 0-based positions of titled letters, in `word`
  for (std::size_t i = 0; i < f.faces.size(); ++i)
    if (is_titled_face(f.faces[i])) titled.push_back(static_cast<int>(i));
  while (!titled.empty()) {
    const int t = titled.front();
    titled.erase(titled.begin());
    const bases::TitleEntry* best = nullptr;
    std::size_t best_at = 0;
    for (std::size_t e = 0; e < list.entries.size(); ++e) {
      const auto& entry = list.entries[e];
      if (!is_titled_face(entry.face)) continue;
      const std::string r = cp1251::lc(entry.replacement);
      const bool whole = e >= list.main_count;
      for (std::size_t at = word.find(r); at != std::string::npos; at = word.find(r, at + 1)) {
        if (static_cast<int>(at) + entry.face_pos - 1 != t) continue;
        if (whole && r != word) continue;
        const bool better = !best || (whole && best_at != 0) || r.size() > cp1251::lc(best->replacement).size();
        if (better) best = &entry, best_at = whole ? 0 : at + 1;
      }
    }
    if (!best) return {};
    const std::size_t at = best_at == 0 ? 0 : best_at - 1;
    const std::string r = cp1251::lc(best->replacement);
    word = word.substr(0, at) + cp1251::lc(best->word) + word.substr(at + r.size());
    const int shift = static_cast<int>(best->word.size()) - static_cast<int>(r.size());
    for (int& p : titled)
      if (p > t) p += shift;
  }
  std::string typed = typed_letters(word);
  const auto first = static_cast<std::uint8_t>(f.bytes[0]);
  if (cp1251::upper(first) == first && cp1251::lower(first) != first && !typed.empty())
    typed[0] = static_cast<char>(cp1251::upper(static_cast<std::uint8_t>(typed[0])));
  return typed;
}

std::string shown(const Form& f) {
  WorkingText t;
  for (std::size_t i = 0; i < f.bytes.size(); ++i)
    t.append(cp1251::to_unicode(static_cast<std::uint8_t>(f.bytes[i])), t.formats().with_face(0, f.faces[i]));
  return unicode::to_utf8(t);
}

struct Share {
  long total = 0, right = 0, unexpanded = 0;
  double percent() const { return 100.0 * static_cast<double>(right) / static_cast<double>(total); }
};

// Converts the spelt-out form of every titled form and counts those that come
// out as the corpus has them; the commonest others go to `wrong`.
Share reproduce(const std::map<Form, long>& forms, Around around, std::vector<std::string>& wrong) {
  const test::TempDir db;
  make_database(db, around);
  bases::TitleList list;
  bases::slova_init(db.database(), list);

  // Every spelt-out form on a line of its own, converted at once.
  std::vector<std::pair<const Form*, long>> by_count;
  for (const auto& [f, n] : forms) by_count.emplace_back(&f, n);
  std::sort(by_count.begin(), by_count.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : *a.first < *b.first;
  });
  std::vector<std::string> typed;
  WorkingText text;
  text.set_typing_face("Irmologion");
  for (const auto& [f, n] : by_count) {
    typed.push_back(spelt_out(*f, list));
    text.append_bytes(typed.back() + "\r\n", text.typing_format());
  }
  const Settings settings;
  PassContext ctx = test::context_for(db);
  ctx.settings = &settings;
  convert_automatic(text, ctx, list);

  Share share;
  int p = 1;
  for (std::size_t i = 0; i < by_count.size(); ++i) {
    const Form& want = *by_count[i].first;
    const long n = by_count[i].second;
    Form got;
    for (; p <= text.length() && text.at(p) != '\r'; ++p) {
      got.bytes.push_back(static_cast<char>(text.at(p)));
      got.faces.push_back(text.face_at(p));
    }
    p += 2;
    share.total += n;
    std::vector<std::string> want_faces, got_faces;
    for (const auto& x : want.faces) want_faces.push_back(lower_face(x));
    for (const auto& x : got.faces) got_faces.push_back(lower_face(x));
    if (typed[i].empty()) {
      share.unexpanded += n;
      if (wrong.size() < 30) wrong.push_back(std::to_string(n) + " " + shown(want) + ": no line undoes it");
    } else if (got.bytes == want.bytes && got_faces == want_faces) {
      share.right += n;
    } else if (wrong.size() < 30) {
      wrong.push_back(std::to_string(n) + " " + shown(want) + ": typed " + cp1251::to_utf8(typed[i]) +
                      ", converted to " + shown(got));
    }
  }
  return share;
}

// How many untitled words of the corpus the lines would title: each typed in
// modern letters and run through the hard-sign and titles passes.
long untitled_titled(const std::map<std::string, long>& untitled, std::vector<std::string>& examples) {
  const test::TempDir db;
  make_database(db, Around::Nothing);
  bases::TitleList list;
  bases::slova_init(db.database(), list);
  WorkingText text;
  text.set_typing_face("Irmologion");
  std::vector<std::pair<std::string, long>> words(untitled.begin(), untitled.end());
  for (const auto& [w, n] : words) text.append_bytes(typed_letters(cp1251::lc(w)) + "\r\n", text.typing_format());
  hard_sign(text, test::context_for(db));
  titles(text, test::context_for(db), list);
  long hit = 0;
  std::vector<std::pair<long, std::string>> hits;
  int p = 1;
  for (const auto& [w, n] : words) {
    bool titled = false;
    std::string got;
    for (; p <= text.length() && text.at(p) != '\r'; ++p) {
      titled |= is_titled_face(text.face_at(p));
      got.push_back(static_cast<char>(text.at(p)));
    }
    p += 2;
    if (titled) {
      hit += n;
      hits.emplace_back(n, cp1251::to_utf8(w) + " -> " + cp1251::to_utf8(got));
    }
  }
  std::sort(hits.rbegin(), hits.rend());
  for (std::size_t i = 0; i < hits.size() && i < 12; ++i)
    examples.push_back(std::to_string(hits[i].first) + " " + hits[i].second);
  return hit;
}

}  // namespace

TEST(HandmadeTitlesCorpus, ShareOfTheCorpusTitledWordsTheLinesReproduce) {
  RUBRIKON_SKIP_WITHOUT_CORPUS("learning");
  const CorpusWords corpus = corpus_words();
  ASSERT_FALSE(corpus.titled.empty());

  std::vector<std::string> wrong, wrong_shipped, untitled_examples;
  const Share alone = reproduce(corpus.titled, Around::Nothing, wrong);
  const Share shipped = reproduce(corpus.titled, Around::ShippedBases, wrong_shipped);
  long untitled_total = 0;
  for (const auto& [w, n] : corpus.untitled) untitled_total += n;
  const long untitled_hit = untitled_titled(corpus.untitled, untitled_examples);

  std::cout << "titled words of the learning corpus (letter numerals aside: " << corpus.numerals << "): " << alone.total
            << " in " << corpus.titled.size() << " forms; " << alone.unexpanded << " that no line undoes\n"
            << "reproduced by the title lines alone: " << alone.right << " (" << alone.percent() << " %)\n"
            << "reproduced with the shipped bases around them: " << shipped.right << " (" << shipped.percent()
            << " %)\n"
            << "untitled words the lines title: " << untitled_hit << " of " << untitled_total << "\n"
            << "commonest not reproduced (title lines alone):\n";
  for (const auto& w : wrong) std::cout << "  " << w << "\n";
  std::cout << "commonest untitled words the lines title:\n";
  for (const auto& w : untitled_examples) std::cout << "  " << w << "\n";
  // What the lines were checked to reach; a change that loses titled words
  // shows here. The lines leave the accents of many titled words to the
  // accent stage, so the conversion with the shipped bases is the figure
  // that counts.
  EXPECT_GE(alone.percent(), 84.0);
  EXPECT_GE(shipped.percent(), 90.0);
}
