#pragma once
// Word (.docx) and OpenDocument (.odt) text documents.
//
// Reading takes the text of the document's body in reading order: its
// paragraphs, line breaks and tabs, the text of its tables (cell by cell),
// lists, sections and links, and each run's face, size, bold, italic,
// underline and colour, from the run itself and the styles beneath it.
// Headers, footers, notes, comments and pictures are left out and counted
// (LoadReport::left_out). The characters of a run in an Irmologion face are
// taken as the rich-text reader takes them (the page byte and its face), so
// a hand-accented document made with those fonts reads as its RTF does; the
// other runs as a plain text's characters are (Unicode Church Slavonic, or
// typed Russian with its stress marks).
//
// Writing gives a Word document with the same characters and faces as the
// RTF the text saves as: one paragraph for each line of the text, a run for
// each format.

#include <string>
#include <string_view>

#include "rubrikon/document.h"
#include "rubrikon/working_text.h"

namespace rubrikon {

// A zip archive: what a .docx or an .odt is.
bool looks_like_zip(std::string_view data);
// The compound file of Word 97-2003 (.doc), which an encrypted .docx is too.
bool looks_like_compound_file(std::string_view data);

// Throws Error naming `file` when the archive is damaged, encrypted, holds
// neither kind of document, or a member is too large to be a document's.
WorkingText read_office_document(std::string_view data, const std::string& file,
                                 PlainReading reading = PlainReading::Detect, LoadReport* report = nullptr);

std::string write_docx(const WorkingText& text);
void save_docx(const std::string& path, const WorkingText& text);

}  // namespace rubrikon
