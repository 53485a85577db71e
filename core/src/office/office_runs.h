#pragma once
// What the readers of zipped office documents (.docx, .odt) find: the text of
// the document's body in reading order, as runs of characters in one format,
// and the parts they leave out. One function makes the working text of it,
// so both formats read their characters as the other readers do.

#include <string>
#include <vector>

#include "rubrikon/char_format.h"
#include "rubrikon/document.h"
#include "rubrikon/working_text.h"

namespace rubrikon::office {

struct RunText {
  struct Piece {
    std::u32string chars;  // no line end inside
    CharFormat format;
    bool line_end = false;  // a paragraph's end or a line break, in `format`
  };
  std::vector<Piece> pieces;
  LoadReport::LeftOut left_out;

  // Appends characters in `format` (merged into the last piece when it has
  // the same format). A CR or LF among them is taken as a line end.
  void add(std::u32string_view chars, const CharFormat& format);
  void add(char32_t ch, const CharFormat& format) { add(std::u32string_view(&ch, 1), format); }
  void add_utf8(std::string_view utf8, const CharFormat& format);
  void line_end(const CharFormat& format);
  // The end of a paragraph, in the format of its last characters as a word
  // processor gives it (else `empty_paragraph`'s).
  void paragraph_end(const CharFormat& empty_paragraph) {
    line_end(at_line_start() ? empty_paragraph : CharFormat(pieces.back().format));
  }
  // Whether the last piece is a line end (or there is none yet).
  bool at_line_start() const { return pieces.empty() || pieces.back().line_end; }
};

// The working text of a document's runs. Runs in an Irmologion face keep
// their characters and faces as the rich-text reader keeps them (the page
// byte and its face; a symbol font's private-use code U+F0xx is the byte xx).
// The other runs are read as a plain text is: as Unicode Church Slavonic when
// `reading` says so or, for Detect, when all their text together looks like
// it, else as typed Russian (stress marks, ё, invisible characters).
WorkingText to_working_text(const RunText& runs, PlainReading reading, LoadReport* report);

}  // namespace rubrikon::office
