#pragma once
// A web page of the working text in Unicode Church Slavonic: UTF-8, language
// "cu", one <p> per paragraph, colours, bold, italic and underline kept. The
// page names its Church Slavonic font first, then fonts that draw every
// Church Slavonic letter and mark the export writes, so it reads right
// without the Irmologion fonts and without that font.

#include <string>
#include <string_view>
#include <vector>

#include "rubrikon/unicode/page_export.h"
#include "rubrikon/working_text.h"

namespace rubrikon::unicode {

// `title` is the page's title (normally the document's file name); `font` a
// name that is_page_font_name accepts.
std::string to_html(const WorkingText& text, std::string_view title, std::string_view font = kDefaultPageFont);

// A word to check, for proofreading in a browser: the characters
// [start, start + length) of the text (positions from 1) and what the page
// says on them (shown as the span's title).
struct CheckMark {
  int start = 0, length = 0;
  std::string note;
};

// The same page with each mark's characters in <span class="check"
// title="NOTE">, underlined wavy in orange. A mark across a line end is cut
// at it; marks in no paragraph are passed over.
std::string to_html(const WorkingText& text, std::string_view title, std::string_view font,
                    const std::vector<CheckMark>& marks);

}  // namespace rubrikon::unicode
