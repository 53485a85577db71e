#pragma once
// What the page writers (HTML, ODF, TeX) share: escaping for markup, the
// rubric colour, and the first letter of a paragraph with its marks.

#include <string>
#include <string_view>

#include "rubrikon/char_format.h"

namespace rubrikon::unicode::markup {

// Escapes UTF-8 text for an XML or HTML element or attribute. Control
// characters other than the tab have no place in such text (the page's
// unassigned byte 0x98 is one, U+0098); each shows as U+FFFD, so the reader
// sees that something stood there.
void append_xml_escaped(std::string& out, std::string_view utf8);

// Whether a colour reads as the red of rubrics: red at least 128 and at
// least twice green and blue (the cinnabar of the Rubric command, pure red,
// the dark reds of old books).
bool is_rubric_red(const Rgb& c);

// "rrggbb" in lower case.
std::string hex(const Rgb& c);

// The bytes of the first letter of `utf8` with the combining marks after it
// (the digraph uk as one letter); empty when `utf8` starts with no letter.
std::string_view first_letter(std::string_view utf8);

// The number of UTF-16 code units of `utf8`, as office programs count a
// paragraph's characters.
int utf16_length(std::string_view utf8);

}  // namespace rubrikon::unicode::markup
