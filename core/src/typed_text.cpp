/*
 * Turns the accents and ё of typed Russian into stress marks held beside plain letters, and drops
 * invisible characters. One function does this character by character as a text grows; another
 * replays a finished text through it, but only where the face is named and not Irmologion. Both
 * add to the counts kept in the text, which are then put into words. The last functions look for
 * the resulting marks in a range of positions.
 */
#include "rubrikon/typed_text.h"

#include <string_view>
#include <vector>

#include "rubrikon/pass_context.h"
#include "rubrikon/unicode/church_slavonic.h"

namespace rubrikon {
namespace {

constexpr char32_t kAcute = 0x0301, kGrave = 0x0300;

bool is_cyrillic_vowel(char32_t ch) {
  static constexpr std::u32string_view kVowels = U"аеиоуыэюяіїєѣѵѡѧꙋАЕИОУЫЭЮЯІЇЄѢѴѠѦꙊ";
  return kVowels.find(ch) != std::u32string_view::npos;
}

// A letter of the Cyrillic block: its combining marks (the titlo U+0483 to
// U+0489) are none, and an accent after one of them is not on a letter.
bool is_cyrillic_letter(char32_t ch) { return ch >= 0x0400 && ch <= 0x04FF && !(ch >= 0x0483 && ch <= 0x0489); }

}  // namespace

// The accent cases look back at the last letter already in the text, so characters must arrive in
// reading order. A second accent on one vowel adds no letter but is counted again.
void append_typed(WorkingText& text, char32_t ch, FormatId format) {
  auto& counts = text.read_counts();
  switch (ch) {
    case kAcute:
    case kGrave: {
      const int last = text.length();
      const char32_t prev = last > 0 ? text.unicode_at(last) : 0;
      if (is_cyrillic_vowel(prev)) {
        text.set_stress_mark(last, true);
        ++counts.stress_marks;
      } else if (is_cyrillic_letter(prev)) {
        ++counts.stray_marks;
      } else {
        text.append(ch, format);  // not Russian: left as it was
      }
      return;
    }
    case U'ё':
    case U'Ё':
      text.append(ch == U'ё' ? U'е' : U'Е', format);
      text.set_stress_mark(text.length(), true);
      ++counts.yo;
      return;
    case U'ѐ':
    case U'Ѐ':
    case U'ѝ':
    case U'Ѝ':
      text.append(ch == U'ѐ' ? U'е' : ch == U'Ѐ' ? U'Е' : ch == U'ѝ' ? U'и' : U'И', format);
      text.set_stress_mark(text.length(), true);
      ++counts.stress_marks;
      return;
    case 0x00AD:
      ++counts.soft_hyphens;
      return;
    case 0x200B:
      ++counts.zero_width_spaces;
      return;
    case 0x200C:
      ++counts.zero_width_non_joiners;
      return;
    case 0x200D:
      ++counts.zero_width_joiners;
      return;
    case 0xFEFF:
      ++counts.byte_order_marks;
      return;
    default:
      text.append(ch, format);
      return;
  }
}

bool is_irmologion(std::string_view face) { return unicode::is_irmologion_face(face); }

bool typed_face(std::string_view face) { return !face.empty() && !is_irmologion(face); }

// Builds a second text, since dropped characters shift every later position: in а, U+0301, б the б
// moves from 3 to 2.
void read_as_typed(WorkingText& text) {
  const int n = text.length();
  std::vector<signed char> known;  // by format id: -1 not yet looked at
  auto typed = [&](FormatId id) {
    if (id >= known.size()) known.resize(id + 1, -1);
    if (known[id] < 0) known[id] = typed_face(text.formats().get(id).face);
    return known[id] == 1;
  };
  // Must list each character that append_typed does not simply append; one missing here would be
  // left in a text that holds no other.
  auto absorbed = [](char32_t ch) {
    return ch == kAcute || ch == kGrave || ch == U'ё' || ch == U'Ё' || ch == U'ѐ' || ch == U'Ѐ' || ch == U'ѝ' ||
           ch == U'Ѝ' || ch == 0x00AD || (ch >= 0x200B && ch <= 0x200D) || ch == 0xFEFF;
  };
  int first = 0;
  for (int p = 1; p <= n && !first; ++p)
    if (absorbed(text.unicode_at(p)) && typed(text.format_id_at(p))) first = p;
  if (!first) return;

  WorkingText out;
  // The formats go first, so that the ids copied below mean the same in the new text.
  out.formats() = text.formats();
  out.set_typing_format(text.typing_format());
  out.read_counts() = text.read_counts();
  for (int p = 1; p <= n; ++p) {
    const FormatId f = text.format_id_at(p);
    const int before = out.length();
    if (p >= first && typed(f))
      append_typed(out, text.unicode_at(p), f);
    else
      out.append(text.unicode_at(p), f);
    // Without this, marks of a dropped character would land on the letter before it.
    if (out.length() == before) continue;  // dropped
    if (text.stress_mark_at(p)) out.set_stress_mark(out.length(), true);
    if (const char32_t letter = text.superscript_at(p)) out.set_superscript(out.length(), letter);
  }
  text = std::move(out);
}

// Two stress marks and a soft hyphen give "2 stress marks; dropped: 1 soft hyphen"; all zeros give
// an empty string.
std::string describe(const WorkingText::ReadCounts& c) {
  std::string read, dropped;
  auto add = [](std::string& s, int n, const char* one, const char* many) {
    if (n == 0) return;
    if (!s.empty()) s += ", ";
    s += std::to_string(n) + " " + (n == 1 ? one : many);
  };
  add(read, c.stress_marks, "stress mark", "stress marks");
  add(read, c.yo, "\xD1\x91", "\xD1\x91");  // ё
  add(dropped, c.stray_marks, "stress mark after no vowel", "stress marks after no vowel");
  add(dropped, c.soft_hyphens, "soft hyphen", "soft hyphens");
  add(dropped, c.zero_width_spaces, "zero-width space", "zero-width spaces");
  add(dropped, c.zero_width_non_joiners, "zero-width non-joiner", "zero-width non-joiners");
  add(dropped, c.zero_width_joiners, "zero-width joiner", "zero-width joiners");
  add(dropped, c.byte_order_marks, "byte-order mark", "byte-order marks");
  if (dropped.empty()) return read;
  return read + (read.empty() ? "" : "; ") + "dropped: " + dropped;
}

// The end is exclusive; 0 can mean "none" because positions start at 1.
int first_stress_mark(const WorkingText& text, int start, int end) {
  for (int p = start; p < end; ++p)
    if (text.stress_mark_at(p)) return p;
  return 0;
}

// Null settings count as stress marks switched on.
bool accent_fixed_by_mark(const WorkingText& text, int start, int end, const Settings* settings) {
  if (settings && !settings->stress_marks) return false;
  return first_stress_mark(text, start, end) != 0;
}

}  // namespace rubrikon
