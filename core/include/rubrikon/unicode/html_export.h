#pragma once
// A web page of the working text in Unicode Church Slavonic: UTF-8, language
// "cu", one <p> per paragraph, colours, bold, italic and underline kept. The
// page names its Church Slavonic font first, then fonts that draw every
// Church Slavonic letter and mark the export writes, so it reads right
// without the Irmologion fonts and without that font.

#include <string>
#include <string_view>

#include "rubrikon/unicode/page_export.h"
#include "rubrikon/working_text.h"

namespace rubrikon::unicode {

// `title` is the page's title (normally the document's file name); `font` a
// name that is_page_font_name accepts.
std::string to_html(const WorkingText& text, std::string_view title,
                    std::string_view font = kDefaultPageFont);

}  // namespace rubrikon::unicode
