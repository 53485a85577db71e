#pragma once
// The working text in Unicode Church Slavonic.
//
// The working text says a Church Slavonic letter with a page byte and its
// diacritics with the Irmologion face the byte is drawn in. Export reads both:
// the Latin codes, the iat letters and the letters the faces draw in their
// Church Slavonic form become their Unicode letters, and every face becomes the
// combining marks it draws, after the letter, breathing before accent. A
// character in a face outside the Irmologion family is not drawn by those fonts
// and keeps its own letter. The result is NFC for every character of the page;
// the working text itself is never changed.
//
// The GUI's preview and the command line call the same routines: to_utf8 for a
// whole document, paragraphs for a view that shows the runs with their formats.

#include <string>
#include <string_view>
#include <vector>

#include "rubrikon/char_format.h"
#include "rubrikon/working_text.h"

namespace rubrikon::unicode {

// The combining marks a face draws on its letter, in writing order; empty for
// "Irmologion", for a face of another family and for a face it does not know.
// Face names are compared upper-cased.
std::u32string_view marks_for_face(std::string_view face);

// Whether the Irmologion fonts draw a character in this face (its name
// contains "Irmologion", compared upper-cased).
bool is_irmologion_face(std::string_view face);

// The whole text in UTF-8; every line end (CR LF, or a lone CR or LF) is CR LF.
std::string to_utf8(const WorkingText& text);

// A stretch of exported text whose characters all came from one format, so a
// view can show colour and style.
struct Run {
  std::string utf8;
  FormatId format;
};

// One paragraph: the characters from `first` (a working-text position) up to,
// not including, its line end; `length` counts those characters in the
// working text. An empty paragraph has no runs.
struct Paragraph {
  int first = 1;
  int length = 0;
  std::vector<Run> runs;
  std::string utf8() const;
};

// Every paragraph of the text. A line end closes a paragraph, so a text that
// ends with a line end has no empty paragraph after it, and an empty text none.
std::vector<Paragraph> paragraphs(const WorkingText& text);

// The paragraph that holds position `pos` (a line end belongs to the paragraph
// it closes); for a live view that redraws only the paragraph being edited.
// `pos` is taken into 1..length(); an empty text gives an empty paragraph.
Paragraph paragraph_at(const WorkingText& text, int pos);

// Where each character of the paragraph holding `pos` (as paragraph_at takes
// it) begins in that paragraph's Unicode form, counted in UTF-16 code units
// from the paragraph's start, as a text widget counts its positions; one entry
// per character, then one for the end. A character may give more than one
// (the digraph uk) and a mark composes with its letter, so a view that shows
// the Unicode form finds a working-text position here.
std::vector<int> utf16_starts(const WorkingText& text, int pos);

}  // namespace rubrikon::unicode
