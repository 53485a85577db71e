#include "rubrikon/unicode/church_slavonic_reader.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <cstdint>
#include <stdexcept>

#include "rubrikon/cp1251.h"
#include "rubrikon/utf8.h"

namespace rubrikon::unicode {
namespace {

// --- the marks a face draws ---------------------------------------------------
enum Mark : unsigned {
  kBreathing = 1u << 0,
  kAcute = 1u << 1,
  kGrave = 1u << 2,
  kCircumflex = 1u << 3,
  kErok = 1u << 4,
  kTitla = 1u << 5,
};
constexpr unsigned kAccents = kAcute | kGrave | kCircumflex;

enum Face { kPlain, kBreath, kAcuteF, kGraveF, kCircF, kBrthAcute, kBrthGrave, kBrthCirc, kErokF, kTitled, kFaces };

constexpr std::string_view kFaceNames[kFaces] = {
    "Irmologion",
    "Irmologion Breathing",
    "Irmologion Acute",
    "Irmologion Grave",
    "Irmologion Circumflex",
    "Irmologion BrthAcute",
    "Irmologion BrthGrave",
    "Irmologion BrthCircumflex",
    "Irmologion Erok",
    "Irmologion SimplexTitled",
};

// --- letters ------------------------------------------------------------------
// A Church Slavonic letter that is not its own page character. ѽ is written
// as omega with a breathing, as the hand-set editions do; the titlo-like sign
// it has in Unicode is not said. ѷ is izhitsa: its double grave is not said.
struct LetterIn {
  char32_t letter;
  std::uint8_t byte;
  unsigned own_marks = 0;   // marks the letter carries in itself
  bool loses_sign = false;  // the letter has a sign of its own that no face draws
};

constexpr LetterIn kLetters[] = {
    {U'\u0473', 'f'},
    {U'\u0472', 'F'},  // fita
    {U'\u0475', 'v'},
    {U'\u0474', 'V'},  // izhitsa
    {U'\u0461', 'w'},
    {U'\u0460', 'W'},  // omega
    {U'\u047D', 'w', kBreathing, true},
    {U'\u047C', 'W', kBreathing, true},  // omega with titlo
    {U'\u0455', 's'},
    {U'\u0405', 'S'},  // zelo
    {U'\u0456', 'i'},
    {U'\u0406', 'I'},  // decimal i
    {U'\u0457', 'i'},
    {U'\u0407', 'I'},  // decimal i with its dots
    {U'\u047B', 'o'},
    {U'\u047A', 'O'},  // round omega (omikron)
    {U'\u046F', 'x'},
    {U'\u046E', 'X'},  // ksi
    {U'\u0471', 'p'},
    {U'\u0470', 'P'},  // psi
    {U'\u047F', 't'},
    {U'\u047E', 'T'},  // ot
    {U'\u0454', 'e'},
    {U'\u0404', 'E'},  // wide est
    {U'\u0479', 'u'},
    {U'\u0478', 'U'},  // uk as one character
    {U'\uA657', 'z'},
    {U'\uA656', 'Z'},  // iotified a
    {U'\u0482', '#'},  // thousands sign
    {U'\u0463', 0xFD},
    {U'\u0462', 0xDD},  // iat: э Э
    {U'\uA64B', 0xF3},
    {U'\uA64A', 0xD3},  // monograph uk: у У
    {U'\u0467', 0xFF},
    {U'\u0466', 0xDF},  // little yus: я Я
};

const LetterIn* letter_in(char32_t c) {
  for (const LetterIn& l : kLetters)
    if (l.letter == c) return &l;
  return nullptr;
}

constexpr char32_t kNarrowO = U'\u1C82', kCapitalO = U'\u041E', kU = U'\u0443';

bool is_superscript_letter(char32_t c) {
  return (c >= 0x2DE0 && c <= 0x2DFF) || (c >= 0xA674 && c <= 0xA67B) || c == 0xA69E || c == 0xA69F;
}

bool is_cyrillic(char32_t c) {
  return (c >= 0x0400 && c <= 0x052F) || (c >= 0x1C80 && c <= 0x1C8F) || (c >= 0x2DE0 && c <= 0x2DFF) ||
         (c >= 0xA640 && c <= 0xA69F);
}

bool is_mark(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_MN_MASK | U_GC_ME_MASK)) != 0; }

bool is_letter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)); }

bool is_line_end(char32_t c) { return c == U'\r' || c == U'\n'; }

// --- normalisation --------------------------------------------------------------
const icu::Normalizer2& normalizer(bool compose) {
  UErrorCode err = U_ZERO_ERROR;
  const icu::Normalizer2* n = compose ? icu::Normalizer2::getNFCInstance(err) : icu::Normalizer2::getNFDInstance(err);
  if (U_FAILURE(err) || !n) throw std::runtime_error("ICU has no Unicode normaliser");
  return *n;
}

std::u32string normalized(std::u32string_view chars, bool compose) {
  UErrorCode err = U_ZERO_ERROR;
  const icu::UnicodeString in =
      icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(chars.data()), static_cast<int32_t>(chars.size()));
  const icu::UnicodeString out = normalizer(compose).normalize(in, err);
  if (U_FAILURE(err)) throw std::runtime_error("Unicode normalisation failed");
  std::u32string s(static_cast<std::size_t>(out.countChar32()), U'\0');
  err = U_ZERO_ERROR;
  out.toUTF32(reinterpret_cast<UChar32*>(s.data()), static_cast<int32_t>(s.size()), err);
  return s;
}

// The blanks between words: a space, a tab, the no-break and the other
// Unicode spaces.
bool is_blank(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x00A0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// --- the reader -------------------------------------------------------------------
class Reader {
 public:
  Reader(WorkingText& text, FormatId base) : text_(text), base_(base) {
    for (int f = 0; f < kFaces; ++f) faces_[f] = text.formats().with_face(base, std::string(kFaceNames[f]));
  }

  ReadCounts read(std::u32string_view chars) {
    // The invisible characters that word processors and web pages leave
    // inside words are dropped, as in typed Russian: kept, they would split
    // a word for the passes and could not be saved in the page.
    std::u32string visible;
    visible.reserve(chars.size());
    auto& dropped = text_.read_counts();
    for (const char32_t c : chars) {
      switch (c) {
        case 0x00AD:
          ++dropped.soft_hyphens;
          break;
        case 0x200B:
          ++dropped.zero_width_spaces;
          break;
        case 0x200C:
          ++dropped.zero_width_non_joiners;
          break;
        case 0x200D:
          ++dropped.zero_width_joiners;
          break;
        case 0xFEFF:
          ++dropped.byte_order_marks;
          break;
        default:
          visible.push_back(c);
      }
    }
    const std::u32string s = normalized(visible, false);
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
      const char32_t c = s[i];
      if (is_line_end(c)) {
        text_.append(U'\r', faces_[kPlain]);
        text_.append(U'\n', faces_[kPlain]);
        i += (c == U'\r' && i + 1 < n && s[i + 1] == U'\n') ? 2 : 1;
        continue;
      }
      if (is_mark(c)) {  // a mark with no letter to sit on
        ++counts_.faceless_marks;
        ++i;
        continue;
      }
      std::size_t end = i + 1;
      // The digraph uk: narrow o (or a capital O) and u, marks after the u.
      bool digraph = false;
      if ((c == kNarrowO || c == kCapitalO) && end < n && s[end] == kU) {
        digraph = true;
        ++end;
      }
      const std::size_t marks = end;
      while (end < n && is_mark(s[end])) ++end;
      if (is_blank(c)) {
        // Marks after a blank sit on no letter, as at the start of a line:
        // dropped and counted, never a face on the blank.
        counts_.faceless_marks += static_cast<int>(end - marks);
        text_.append(c, faces_[kPlain]);
      } else if (!is_cyrillic(c) && is_letter(c)) {
        foreign(s.substr(i, end - i));
      } else {
        cluster(digraph ? (c == kNarrowO ? U'u' : U'U') : c, digraph,
                std::u32string_view(s).substr(marks, end - marks));
      }
      i = end;
    }
    return counts_;
  }

 private:
  // A letter of another script: its own letter, composed again, in the base format.
  void foreign(std::u32string_view cluster) {
    for (char32_t c : normalized(cluster, true)) text_.append(c, base_);
  }

  void cluster(char32_t c, bool digraph, std::u32string_view marks) {
    unsigned have = 0;
    bool after_superscript = false;
    char32_t superscript = 0;  // the superscript letter over this one
    auto add = [&](unsigned m) {
      if (have & m) {
        ++counts_.second_marks;
        return;
      }
      if ((m & kAccents) && (have & kAccents)) {
        ++counts_.second_marks;
        return;
      }
      have |= m;
    };

    const LetterIn* l = digraph ? nullptr : letter_in(c);
    if (l) {
      have |= l->own_marks;
      if (l->loses_sign) ++counts_.faceless_marks;
    }
    for (char32_t m : marks) {
      const bool pokrytie_of_letter = after_superscript && m == U'\u0487';
      after_superscript = false;
      switch (m) {
        case U'\u0486':
          add(kBreathing);
          break;
        case U'\u0301':
          add(kAcute);
          break;
        case U'\u0300':
          add(kGrave);
          break;
        case U'\u0311':
          add(kCircumflex);
          break;
        case U'\u033E':
        case U'\uA67D':
          add(kErok);
          break;
        case U'\u0483':
        case U'\u0487':
          if (!pokrytie_of_letter) add(kTitla);
          break;
        default:
          if (is_superscript_letter(m)) {
            // One letter holds one superscript letter; a second has no place.
            if (superscript != 0 || !WorkingText::is_superscript_letter(m)) {
              ++counts_.second_marks;
            } else {
              superscript = m;
              ++counts_.superscript_letters;
            }
            have |= kTitla;
            after_superscript = true;
          } else if (m == U'\u0308' && (c == U'\u0456' || c == U'\u0406')) {
            // і with its dots is ї: one byte for both
          } else if (!l && !digraph && compose_into(c, m)) {
            // й, ё and the like: a page letter of its own
          } else {
            ++counts_.faceless_marks;
          }
      }
    }

    std::uint8_t byte;
    bool coded = true;
    if (digraph) {
      byte = static_cast<std::uint8_t>(c);
    } else if (l) {
      byte = l->byte;
    } else if (const auto b = cp1251::from_unicode(c)) {
      byte = *b;
    } else {
      coded = false;
      byte = 0;
      ++counts_.uncoded;
    }
    const FormatId f = faces_[face_for(have)];
    text_.append(coded ? cp1251::to_unicode(byte) : c, f);
    if (superscript != 0) text_.set_superscript(text_.length(), superscript);
  }

  // Composes a letter with a mark when the result is a page character.
  static bool compose_into(char32_t& c, char32_t mark) {
    const UChar32 composed = normalizer(true).composePair(static_cast<UChar32>(c), static_cast<UChar32>(mark));
    if (composed < 0 || !cp1251::from_unicode(static_cast<char32_t>(composed))) return false;
    c = static_cast<char32_t>(composed);
    return true;
  }

  // One face per letter: a titla or an erok leaves no room for a breathing or
  // an accent.
  Face face_for(unsigned have) {
    auto drop_others = [&](unsigned keep) {
      for (unsigned m : {kBreathing, kAcute, kGrave, kCircumflex, kErok, kTitla})
        if ((have & m) && m != keep) ++counts_.second_marks;
    };
    if (have & kTitla) {
      drop_others(kTitla);
      return kTitled;
    }
    if (have & kErok) {
      drop_others(kErok);
      return kErokF;
    }
    const bool breath = have & kBreathing;
    if (have & kAcute) return breath ? kBrthAcute : kAcuteF;
    if (have & kGrave) return breath ? kBrthGrave : kGraveF;
    if (have & kCircumflex) return breath ? kBrthCirc : kCircF;
    return breath ? kBreath : kPlain;
  }

  WorkingText& text_;
  FormatId base_;
  std::array<FormatId, kFaces> faces_{};
  ReadCounts counts_;
};

// Signs of Church Slavonic that modern Russian never writes.
bool is_church_slavonic_sign(char32_t c) {
  return (c >= 0x0460 && c <= 0x0487) ||  // old letters, thousands sign, titlo, breathings, pokrytie
         (c >= 0x0454 && c <= 0x0457) ||  // є ѕ і ї
         (c >= 0x0404 && c <= 0x0407) ||  // Є Ѕ І Ї
         c == 0x0450 || c == 0x045D || c == 0x0400 || c == 0x040D ||  // ѐ ѝ Ѐ Ѝ
         (c >= 0xA640 && c <= 0xA69F) ||                              // ꙋ ꙗ and the rest
         (c >= 0x1C80 && c <= 0x1C88) ||                              // narrow o and the other variant letters
         (c >= 0x2DE0 && c <= 0x2DFF);                                // superscript letters
}

// Accents Russian does not use, when they sit on a Cyrillic letter.
bool is_church_slavonic_accent(char32_t c) { return c == 0x0300 || c == 0x0311 || c == 0x033E || c == 0x030F; }

}  // namespace

ReadCounts& ReadCounts::operator+=(const ReadCounts& o) {
  superscript_letters += o.superscript_letters;
  second_marks += o.second_marks;
  faceless_marks += o.faceless_marks;
  uncoded += o.uncoded;
  return *this;
}

std::string describe(const ReadCounts& c) {
  std::string s;
  auto part = [&](int n, const char* one, const char* many) {
    if (n == 0) return;
    s += s.empty() ? "dropped " : ", ";
    s += std::to_string(n) + " " + (n == 1 ? one : many);
  };
  part(c.second_marks, "second mark on a letter", "second marks on a letter");
  part(c.faceless_marks, "mark no face carries", "marks no face carries");
  if (s.empty()) s = "nothing dropped";
  if (c.superscript_letters > 0)
    s += "; " + std::to_string(c.superscript_letters) +
         (c.superscript_letters == 1 ? " superscript letter kept over its titla"
                                     : " superscript letters kept over their titla");
  if (c.uncoded > 0)
    s += "; " + std::to_string(c.uncoded) + (c.uncoded == 1 ? " character" : " characters") +
         " without a code kept as " + (c.uncoded == 1 ? "it is" : "they are");
  return s;
}

bool looks_like_church_slavonic(std::u32string_view text) {
  long letters = 0, signs = 0;
  bool after_cyrillic = false;  // the last letter (marks skipped) was Cyrillic
  for (char32_t c : text) {
    if (is_mark(c)) {
      if (is_church_slavonic_sign(c) || (after_cyrillic && is_church_slavonic_accent(c))) ++signs;
      continue;
    }
    after_cyrillic = is_cyrillic(c) && is_letter(c);
    if (after_cyrillic) ++letters;
    if (is_church_slavonic_sign(c)) ++signs;
  }
  return signs > 0 && signs * 50 >= letters;
}

ReadCounts append_church_slavonic(WorkingText& text, std::u32string_view chars, FormatId base) {
  return Reader(text, base).read(chars);
}

ChurchSlavonicText read_church_slavonic(std::string_view utf8) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (utf8.starts_with(kBom)) utf8.remove_prefix(kBom.size());
  ChurchSlavonicText out;
  const std::u32string chars = utf8::decode(utf8);
  out.counts = append_church_slavonic(out.text, chars, out.text.typing_format());
  return out;
}

}  // namespace rubrikon::unicode
