#pragma once
// Typeset pages of the working text in Unicode Church Slavonic: an ODF text
// document (what LibreOffice opens and prints) and a XeLaTeX document. Both
// set the text in a Unicode Church Slavonic font, in the language "cu", with
// one paragraph per line of the text, its colours (red as the rubric red of
// the typesetting tradition), bold, italic and underline, and optionally a
// drop cap on the first letter of one paragraph.

#include <optional>
#include <string>
#include <string_view>

#include "rubrikon/char_format.h"
#include "rubrikon/working_text.h"

namespace rubrikon::unicode {

// The font the pages and the program name unless told otherwise; the program
// ships it.
inline constexpr std::string_view kDefaultPageFont = "Ponomar";

// The red of the Rubric command: the cinnabar (kinovar) of the TeX package
// for Church Slavonic, rgb 0.80 0.03 0.01.
inline constexpr Rgb kCinnabar{204, 8, 3};

// Whether `font` can be named in every page: not empty, no longer than 100
// bytes, and none of the characters that markup, a font list or a font
// feature string give a meaning (" \ { } < > & % # $ ^ ~ : ; , and control
// characters).
bool is_page_font_name(std::string_view font);

enum class TexForm {
  Document,  // \documentclass to \end{document}, for xelatex
  Body,      // the paragraphs alone, for \input into a document that loads the same packages
};

struct PageOptions {
  std::string font{kDefaultPageFont};
  // The paragraph (counted from 1) whose first letter, with its marks, is set
  // as a drop cap; 0 for none. A paragraph that starts with no letter, or
  // that the text does not have, gets none.
  int drop_cap_paragraph = 0;
  TexForm tex_form = TexForm::Document;
};

// The bytes of an ODF text document (.odt), zipped as LibreOffice writes it:
// the paragraph style "Church Slavonic" in `font` with the font feature that
// draws the hyphen as the Church Slavonic hyphen ("Ponomar:ss01=1"),
// language cu-RU, hyphenation on; each colour, bold, italic and underline a
// character style of its own.
std::string to_odt(const WorkingText& text, const PageOptions& options = {});

// A XeLaTeX document: polyglossia's churchslavonic, the churchslavonic
// package, the font with the Church Slavonic hyphen; paragraphs apart (an
// empty line between them), TeX's special characters escaped, red text as
// \cuKinovar{...}, other colours with xcolor.
std::string to_tex(const WorkingText& text, const PageOptions& options = {});

// The Unicode files the text can be written as, chosen by a file name's
// extension (in any letter case): .txt, .html or .htm, .odt, .tex.
enum class PageFormat { Text, Html, Odt, Tex };
std::optional<PageFormat> page_format_of(std::string_view path);

// The bytes of the file: `title` names an HTML page (normally the document's
// file name); the other formats do not use it.
std::string page_bytes(const WorkingText& text, PageFormat format, const PageOptions& options, std::string_view title);

}  // namespace rubrikon::unicode
