#pragma once
// Loading and saving whole documents: rich text (RTF) and plain text.

#include <string>
#include <string_view>
#include <vector>

#include "rubrikon/file_io.h"
#include "rubrikon/unicode/church_slavonic_reader.h"
#include "rubrikon/working_text.h"

namespace rubrikon {

enum class TextEncoding { Utf8, Cp1251 };

// --- in memory --------------------------------------------------------------
// `name` is only used in error messages (normally the file's path).
WorkingText read_rtf(std::string_view data, const std::string& name);
std::string write_rtf(const WorkingText& text);
// The same handed to `sink` in pieces (file_io.h).
void write_rtf(const WorkingText& text, const ByteSink& sink);

// How the characters of a plain text are taken.
enum class PlainReading {
  Detect,          // Unicode Church Slavonic when a Unicode text looks like it, else as they are
  ChurchSlavonic,  // Unicode Church Slavonic, into the Irmologion encoding
  Modern,          // as they are: modern letters, Russian
};

// What loading a document found, for the caller to show.
struct LoadReport {
  bool church_slavonic = false;  // read as Unicode Church Slavonic
  unicode::ReadCounts counts;    // what that reading could not say
  // UTF-8 text with a few bad sequences: where each one was (1-based line,
  // 0-based byte offset in the file); each is a U+FFFD in the text.
  struct BadSequence {
    int line = 0;
    std::size_t byte = 0;
  };
  std::vector<BadSequence> bad_utf8;
  // The parts of a Word or OpenDocument file that are not read into the text.
  struct LeftOut {
    int headers = 0, footers = 0, footnotes = 0, endnotes = 0, comments = 0, pictures = 0;
    friend bool operator==(const LeftOut&, const LeftOut&) = default;
  };
  LeftOut left_out;
};

// "left out: 1 header, 2 footnotes" for what a document's reading left out;
// empty when it left out nothing.
std::string describe(const LoadReport::LeftOut& left_out);

// Plain text: UTF-16 after its byte-order mark; UTF-8 when the bytes say so
// (a BOM, or non-ASCII bytes that decode as UTF-8, or do but for a few bad
// sequences, each kept as U+FFFD and listed in the report), else code page
// 1251. CR LF, lone LF and lone CR all become
// CR LF in the model. Unicode Church Slavonic is recognised in a UTF-8 text
// (never in a code-page one) unless `reading` says otherwise.
WorkingText read_plain_text(std::string_view data, PlainReading reading = PlainReading::Detect,
                            LoadReport* report = nullptr);
// Every line end is written as CR LF.
std::string write_plain_text(const WorkingText& text, TextEncoding encoding);

bool looks_like_rtf(std::string_view data);

// The most letters a word of a document may have: no real word comes near
// it, and a text with a longer one (a file of one word of megabytes) would
// take gigabytes to learn from or convert.
inline constexpr int kLongestWord = 200;

// --- files ------------------------------------------------------------------
// A file that is not rich text is read as plain text; an xz-compressed file
// is decompressed first; a Word (.docx) or OpenDocument (.odt) file is read
// by its contents (office_document.h), whatever its name. A file that is neither (a program, an image, an RTF
// cut before its header is whole) is refused with "not a text or RTF
// document", and so is a compressed file as soon as what it unpacks cannot
// be one (zeros); a file named .rtf that is not rich text (an HTML page) is
// refused as no RTF document; a word longer than kLongestWord letters is
// refused with its line; running out of memory is "not enough memory", with the path. `reading` and `report` are those
// of plain text; rich text is always in the 8-bit encoding, and is read as typed Russian outside the Irmologion faces
// (typed_text.h: read_as_typed). Errors name the file.
WorkingText load_document(const std::string& path, PlainReading reading = PlainReading::Detect,
                          LoadReport* report = nullptr);
void save_rtf(const std::string& path, const WorkingText& text);
void save_plain_text(const std::string& path, const WorkingText& text, TextEncoding encoding);

}  // namespace rubrikon
