#include "rubrikon/unicode/church_slavonic.h"

#include <array>
#include <optional>

#include "rubrikon/char_classes.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/utf8.h"

namespace rubrikon::unicode {
namespace {

// --- letters ----------------------------------------------------------------
// The page bytes that the Irmologion fonts draw as another letter. The Latin
// codes and э stand for letters the page lacks; у and я are drawn as uk and
// little yus wherever they stand (a hand-set text writes ѧ҆зы́къ with a
// word-initial я), since the fonts see one character at a time.
//
// Decimal i is written with its two dots when nothing else sits on it, except
// at the end of a word: there it is the tens letter of a numeral (а҃і, 11),
// which is written plain. A mark takes the place of the dots.
struct Letter {
  std::uint8_t byte;
  std::u32string_view letter;                 // with a mark, or ending a word
  std::u32string_view unmarked_in_word = {};  // without a mark inside a word, when it differs
};

constexpr Letter kLetters[] = {
    {'f', U"\u0473"},
    {'F', U"\u0472"},  // fita
    {'v', U"\u0475"},
    {'V', U"\u0474"},  // izhitsa
    {'w', U"\u0461"},
    {'W', U"\u0460"},  // omega
    {'s', U"\u0455"},
    {'S', U"\u0405"},  // zelo
    {'i', U"\u0456", U"\u0457"},
    {'I', U"\u0406", U"\u0407"},  // decimal i
    {'o', U"\u047B"},
    {'O', U"\u047A"},  // round omega (omikron)
    {'x', U"\u046F"},
    {'X', U"\u046E"},  // ksi
    {'p', U"\u0471"},
    {'P', U"\u0470"},  // psi
    {'t', U"\u047F"},
    {'T', U"\u047E"},  // ot
    {'e', U"\u0454"},
    {'E', U"\u0404"},  // wide est
    {'u', U"\u1C82\u0443"},
    {'U', U"\u041E\u0443"},  // digraph uk: narrow o, u
    {'z', U"\uA657"},
    {'Z', U"\uA656"},  // iotified a
    {'#', U"\u0482"},  // thousands sign
    {0xFD, U"\u0463"},
    {0xDD, U"\u0462"},  // э Э: iat
    {0xF3, U"\uA64B"},
    {0xD3, U"\uA64A"},  // у У: monograph uk
    {0xFF, U"\u0467"},
    {0xDF, U"\u0466"},  // я Я: little yus
};

struct LetterTable {
  std::array<const Letter*, 256> by_byte{};
  LetterTable() {
    for (const Letter& l : kLetters) by_byte[l.byte] = &l;
  }
};

const Letter* letter_for(std::uint8_t byte) {
  static const LetterTable table;
  return table.by_byte[byte];
}

// --- faces ------------------------------------------------------------------
// Marks follow their letter in the order Unicode Church Slavonic writes them:
// the breathing first, then the accent.
struct FaceMarks {
  std::string_view face;  // upper-cased
  std::u32string_view marks;
};

constexpr FaceMarks kFaceNames[] = {
    {"IRMOLOGION", U""},
    {"IRMOLOGION BREATHING", U"\u0486"},
    {"IRMOLOGION ACUTE", U"\u0301"},
    {"IRMOLOGION GRAVE", U"\u0300"},
    {"IRMOLOGION CIRCUMFLEX", U"\u0311"},
    {"IRMOLOGION BRTHACUTE", U"\u0486\u0301"},
    {"IRMOLOGION BRTHGRAVE", U"\u0486\u0300"},
    {"IRMOLOGION BRTHCIRCUMFLEX", U"\u0486\u0311"},
};

// Faces known by a part of their name, as the passes test them; tried after
// the exact names.
constexpr FaceMarks kFaceKeywords[] = {
    {"TITLE", U"\u0483"},  // titlo
    {"EROK", U"\u033E"},   // erok (paerok)
};

constexpr std::string_view kFamily = "IRMOLOGION";

// --- composition ------------------------------------------------------------
// Canonical compositions of a letter the export can write with the first mark
// after it, so that the text comes out in NFC as Church Slavonic texts are
// stored (ѐ, ѝ). No composition exists with the breathing, the titlo or the
// erok, and a later mark never composes: the marks share one combining class.
// The Latin letters are those that no code maps, which an Irmologion face may
// still carry.
struct Compositions {
  char32_t mark;
  std::u32string_view bases;
  std::u32string_view composed;  // composed[i] is bases[i] with the mark
};

constexpr Compositions kCompositions[] = {
    {U'\u0300', U"ANYany\u0415\u0418\u0435\u0438", U"\u00C0\u01F8\u1EF2\u00E0\u01F9\u1EF3\u0400\u040D\u0450\u045D"},
    {U'\u0301', U"ACGKLMNRYacgklmnry\u0413\u041A\u0433\u043A",
     U"\u00C1\u0106\u01F4\u1E30\u0139\u1E3E\u0143\u0154\u00DD\u00E1\u0107\u01F5\u1E31\u013A"
     U"\u1E3F\u0144\u0155\u00FD\u0403\u040C\u0453\u045C"},
    {U'\u0311', U"ARar", U"\u0202\u0212\u0203\u0213"},
};

constexpr bool same_lengths() {
  for (const Compositions& c : kCompositions)
    if (c.bases.size() != c.composed.size()) return false;
  return true;
}
static_assert(same_lengths(), "every base needs its composed letter");

std::optional<char32_t> compose(char32_t base, char32_t mark) {
  for (const Compositions& c : kCompositions) {
    if (c.mark != mark) continue;
    const auto i = c.bases.find(base);
    if (i != std::u32string_view::npos) return c.composed[i];
  }
  return std::nullopt;
}

// --- superscript letters ----------------------------------------------------
// The letters the books write without the pokrytie, their own shape being a
// titla (the learning corpus: ⷣ 22,744 times and ⷯ 161, never with it;
// ⷭ 104,967, ⷪ 5,909, ⷢ 3,828 and the rest always with it).
constexpr std::u32string_view kWithoutPokrytie = U"\u2DE3\u2DEF\u2DE4\u2DE8";

bool takes_pokrytie(char32_t superscript) { return kWithoutPokrytie.find(superscript) == std::u32string_view::npos; }

// --- the export -------------------------------------------------------------
struct FaceInfo {
  bool family = false;
  std::u32string_view marks;
};

FaceInfo face_info(std::string_view face) { return {is_irmologion_face(face), marks_for_face(face)}; }

bool is_line_end(char32_t ch) { return ch == U'\r' || ch == U'\n'; }

// A letter of a word for the decimal-i rule: the word of the titles pass
// without the digits (a numeral's letters are letters here).
bool is_word_letter(std::uint8_t b) { return is_vowel(b) || is_consonant(b) || b == 0xFA || b == 0xDA; }

// Converts one character at a time. Faces are looked up once per format: a
// document has a handful of formats and hundreds of thousands of characters.
class Converter {
 public:
  explicit Converter(const WorkingText& text) : text_(text), faces_(text.formats().size()) {}

  // Appends the character at `pos` (not a line end) and its marks.
  void append(int pos, std::string& out) {
    const FaceInfo& face = face_of(text_.format_id_at(pos));
    const char32_t ch = text_.unicode_at(pos);
    if (!face.family) {
      utf8::append(out, ch);
      return;
    }
    std::u32string_view letter(&ch, 1);
    const std::uint8_t byte = text_.at(pos);
    if (const Letter* l = byte == cp1251::kForeign ? nullptr : letter_for(byte)) {
      const bool inside_word = pos < text_.length() && is_word_letter(text_.at(pos + 1));
      letter = face.marks.empty() && inside_word && !l->unmarked_in_word.empty() ? l->unmarked_in_word : l->letter;
    }

    // The marks go after the whole letter (after the u of the digraph uk); the
    // first may compose with the letter's last character. A superscript
    // letter under the titla stands before it, and the titla is then the
    // pokrytie (гдⷭ҇и).
    std::u32string_view marks = face.marks;
    char32_t superscript[2] = {0, U'\u0487'};
    if (face.marks == U"\u0483") {
      superscript[0] = text_.superscript_at(pos);
      if (superscript[0] != 0) marks = std::u32string_view(superscript, takes_pokrytie(superscript[0]) ? 2 : 1);
    }
    for (std::size_t i = 0; i + 1 < letter.size(); ++i) utf8::append(out, letter[i]);
    char32_t last = letter.back();
    if (!marks.empty()) {
      if (const auto composed = compose(last, marks.front())) {
        last = *composed;
        marks.remove_prefix(1);
      }
    }
    utf8::append(out, last);
    for (char32_t m : marks) utf8::append(out, m);
  }

 private:
  const FaceInfo& face_of(FormatId id) {
    auto& slot = faces_[id];
    if (!slot) slot = face_info(text_.formats().get(id).face);
    return *slot;
  }

  const WorkingText& text_;
  std::vector<std::optional<FaceInfo>> faces_;
};

// The position after the paragraph that starts at `first`: its line end, or
// length() + 1.
int paragraph_end(const WorkingText& text, int first) {
  int p = first;
  while (p <= text.length() && !is_line_end(text.unicode_at(p))) ++p;
  return p;
}

// The position after the line end at `pos` (CR LF is one line end).
int after_line_end(const WorkingText& text, int pos) {
  if (text.unicode_at(pos) == U'\r' && pos < text.length() && text.unicode_at(pos + 1) == U'\n') return pos + 2;
  return pos + 1;
}

Paragraph export_paragraph(const WorkingText& text, Converter& conv, int first) {
  Paragraph para;
  para.first = first;
  const int end = paragraph_end(text, first);
  para.length = end - first;
  for (int p = first; p < end; ++p) {
    const FormatId f = text.format_id_at(p);
    if (para.runs.empty() || para.runs.back().format != f) para.runs.push_back({{}, f});
    conv.append(p, para.runs.back().utf8);
  }
  return para;
}

}  // namespace

std::u32string_view marks_for_face(std::string_view face) {
  const std::string up = cp1251::uc(face);
  for (const FaceMarks& f : kFaceNames)
    if (up == f.face) return f.marks;
  if (up.find(kFamily) == std::string::npos) return {};
  for (const FaceMarks& f : kFaceKeywords)
    if (up.find(f.face) != std::string::npos) return f.marks;
  return {};
}

bool is_irmologion_face(std::string_view face) { return cp1251::uc(face).find(kFamily) != std::string::npos; }

std::string to_utf8(const WorkingText& text) {
  Converter conv(text);
  std::string out;
  out.reserve(static_cast<std::size_t>(text.length()) * 2);
  for (int p = 1; p <= text.length();) {
    if (is_line_end(text.unicode_at(p))) {
      out += "\r\n";
      p = after_line_end(text, p);
    } else {
      conv.append(p++, out);
    }
  }
  return out;
}

std::string Paragraph::utf8() const {
  std::string s;
  for (const Run& r : runs) s += r.utf8;
  return s;
}

std::vector<Paragraph> paragraphs(const WorkingText& text) {
  Converter conv(text);
  std::vector<Paragraph> out;
  for (int p = 1; p <= text.length();) {
    out.push_back(export_paragraph(text, conv, p));
    const int end = p + out.back().length;
    p = end <= text.length() ? after_line_end(text, end) : end;
  }
  return out;
}

namespace {

// The start of the paragraph that holds `pos`, taken into 1..length().
int paragraph_start(const WorkingText& text, int pos) {
  if (pos < 1) pos = 1;
  if (pos > text.length()) pos = text.length();
  // Step back over the line end this position belongs to, then to the start
  // of its paragraph.
  int p = pos;
  if (text.unicode_at(p) == U'\n' && p > 1 && text.unicode_at(p - 1) == U'\r') --p;
  while (p > 1 && !is_line_end(text.unicode_at(p - 1))) --p;
  return p;
}

}  // namespace

std::vector<int> utf16_starts(const WorkingText& text, int pos) {
  std::vector<int> starts{0};
  if (text.length() == 0) return starts;
  const int first = paragraph_start(text, pos);
  const int end = paragraph_end(text, first);
  Converter conv(text);
  std::string one;
  for (int p = first; p < end; ++p) {
    one.clear();
    conv.append(p, one);
    int units = 0;
    for (const char c : one) {
      const auto b = static_cast<unsigned char>(c);
      if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;  // a lead byte; 4 bytes: a surrogate pair
    }
    starts.push_back(starts.back() + units);
  }
  return starts;
}

Paragraph paragraph_at(const WorkingText& text, int pos) {
  if (text.length() == 0) return {};
  Converter conv(text);
  return export_paragraph(text, conv, paragraph_start(text, pos));
}

}  // namespace rubrikon::unicode
