#pragma once
// Loading and saving whole documents: rich text (RTF) and plain text.

#include <string>
#include <string_view>

#include "rubrikon/working_text.h"

namespace rubrikon {

enum class TextEncoding { Utf8, Cp1251 };

// --- in memory --------------------------------------------------------------
// `name` is only used in error messages (normally the file's path).
WorkingText read_rtf(std::string_view data, const std::string& name);
std::string write_rtf(const WorkingText& text);

// Plain text: UTF-8 when the bytes say so (a BOM, or non-ASCII bytes that
// decode as UTF-8), else code page 1251. CR LF, lone LF and lone CR all become
// CR LF in the model.
WorkingText read_plain_text(std::string_view data);
// Every line end is written as CR LF.
std::string write_plain_text(const WorkingText& text, TextEncoding encoding);

bool looks_like_rtf(std::string_view data);

// --- files ------------------------------------------------------------------
// A rich-text file is read as typed Russian outside the Irmologion faces
// (typed_text.h: read_as_typed). A file that is not rich text is read as plain text; an xz-compressed file
// is decompressed first. Errors name the file.
WorkingText load_document(const std::string& path);
void save_rtf(const std::string& path, const WorkingText& text);
void save_plain_text(const std::string& path, const WorkingText& text, TextEncoding encoding);

}  // namespace rubrikon
