#pragma once
// Single-byte Windows code pages for decoding \'hh and raw 8-bit text in RTF.
// Private to the RTF reader.

#include <array>

namespace rubrikon::rtf {

// Byte to Unicode for one page; bytes a page leaves unassigned map to U+00hh,
// as Windows does, so nothing is dropped.
using CodePage = std::array<char32_t, 256>;

// The table of a page such as 1251 or 1252; nullptr when the page is not one of
// the single-byte Windows pages this reader knows.
const CodePage* code_page(int number);

// The page a font's \fcharset stands for, or 0 when the charset means "the
// document's own page" (ANSI, DEFAULT, symbol fonts, the multi-byte Asian
// charsets this reader cannot decode, anything unknown).
int code_page_for_charset(int charset);

}  // namespace rubrikon::rtf
