#include "rubrikon/typed_text.h"

#include <string_view>

#include "rubrikon/pass_context.h"

namespace rubrikon {
namespace {

constexpr char32_t kAcute = 0x0301, kGrave = 0x0300;

bool is_cyrillic_vowel(char32_t ch) {
  static constexpr std::u32string_view kVowels =
      U"аеиоуыэюяіїєѣѵѡѧꙋАЕИОУЫЭЮЯІЇЄѢѴѠѦꙊ";
  return kVowels.find(ch) != std::u32string_view::npos;
}

bool is_cyrillic(char32_t ch) { return ch >= 0x0400 && ch <= 0x04FF; }

}  // namespace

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
      } else if (is_cyrillic(prev)) {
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
    case 0x00AD: ++counts.soft_hyphens; return;
    case 0x200B: ++counts.zero_width_spaces; return;
    case 0x200C: ++counts.zero_width_non_joiners; return;
    case 0x200D: ++counts.zero_width_joiners; return;
    case 0xFEFF: ++counts.byte_order_marks; return;
    default: text.append(ch, format); return;
  }
}

int first_stress_mark(const WorkingText& text, int start, int end) {
  for (int p = start; p < end; ++p)
    if (text.stress_mark_at(p)) return p;
  return 0;
}

bool accent_fixed_by_mark(const WorkingText& text, int start, int end, const Settings* settings) {
  if (settings && !settings->stress_marks) return false;
  return first_stress_mark(text, start, end) != 0;
}

}  // namespace rubrikon
