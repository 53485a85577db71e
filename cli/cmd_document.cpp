// Document commands: dump a document's characters, copy it between formats.

#include <cstdio>
#include <iostream>

#include "command.h"
#include "rubrikon/document.h"
#include "rubrikon/office_document.h"
#include "rubrikon/utf8.h"

namespace rubrikon::cli {
namespace {

int dump(const Args& raw) {
  const auto args = parse_args(raw, {}, {kInputOption});
  if (args.positional.size() != 1) throw UsageError{"expected one FILE"};
  const WorkingText text = load_input(args.positional[0], args);
  std::string out;
  char hex[8];
  for (int p = 1; p <= text.length(); ++p) {
    std::snprintf(hex, sizeof hex, "%02X", text.at(p));
    out += std::to_string(p);
    out += '\t';
    out += hex;
    out += '\t';
    out += text.face_at(p);
    // A superscript letter over the character, in UTF-8, as a fourth column.
    if (const char32_t sup = text.superscript_at(p)) {
      out += '\t';
      utf8::append(out, sup);
    }
    out += '\n';
  }
  std::cout << out;
  return 0;
}

int copy(const Args& raw) {
  const auto args = parse_args(raw, {"--cp1251"}, {kInputOption});
  if (args.positional.size() != 2) throw UsageError{"expected IN and OUT"};
  const std::string& in = args.positional[0];
  const std::string& out = args.positional[1];
  const WorkingText text = load_input(in, args);
  if (has_extension(out, ".rtf") || has_extension(out, ".docx")) {
    if (args.has("--cp1251")) throw UsageError{"--cp1251 applies to .txt output only"};
    if (has_extension(out, ".docx"))
      save_docx(out, text);
    else
      save_rtf(out, text);
  } else if (has_extension(out, ".txt")) {
    save_plain_text(out, text, args.has("--cp1251") ? TextEncoding::Cp1251 : TextEncoding::Utf8);
  } else {
    throw UsageError{"OUT must end in .rtf, .docx or .txt: " + out};
  }
  return 0;
}

const Registration dump_cmd{{"dump", "dump FILE [--input=HOW]",
                             "Print one line per character of a document: position, TAB, code page 1251 byte\n"
                             "      as two hex digits, TAB, font face; and TAB and the superscript letter (UTF-8)\n"
                             "      where the character's titla holds one.",
                             kInputHelp, dump}};

const Registration copy_cmd{
    {"copy", "copy IN OUT [--cp1251] [--input=HOW]",
     "Load a document (RTF, Word .docx, OpenDocument .odt or plain text) and save it;\n"
     "      OUT's extension picks the format: .rtf, .docx (the same characters and faces\n"
     "      as the RTF) or .txt.",
     std::string("      --cp1251        write a .txt in code page 1251 instead of UTF-8\n") + kInputHelp, copy}};

}  // namespace
}  // namespace rubrikon::cli
