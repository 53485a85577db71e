#pragma once
// A web page of the working text in Unicode Church Slavonic: UTF-8, language
// "cu", one <p> per paragraph, colours, bold, italic and underline kept. The
// page names fonts that draw every Church Slavonic letter and mark the export
// writes, so it reads right without the Irmologion fonts.

#include <string>
#include <string_view>

#include "rubrikon/working_text.h"

namespace rubrikon::unicode {

// `title` is the page's title (normally the document's file name).
std::string to_html(const WorkingText& text, std::string_view title);

}  // namespace rubrikon::unicode
