// The export command: a document in Unicode Church Slavonic, as text, a web
// page, an ODF text document or a XeLaTeX document.

#include <filesystem>
#include <string_view>

#include "command.h"
#include "rubrikon/document.h"

namespace rubrikon::cli {
namespace {

int export_document(const Args& raw) {
  std::vector<std::string> values = kPageValues;
  values.push_back(kInputOption);
  const auto args = parse_args(raw, kPageFlags, values);
  if (args.positional.size() != 2) throw UsageError{"expected DOCUMENT and OUT"};
  const std::string& in = args.positional[0];
  const std::string& out = args.positional[1];
  // Checked before loading, so a wrong call costs nothing and leaves no file.
  const auto format = unicode::page_format_of(out);
  if (!format) throw UsageError{"OUT must end in .txt, .html, .odt or .tex: " + out};
  page_options(args);

  const WorkingText text = load_input(in, args);
  write_page(text, out, *format, args, std::filesystem::path(in).filename().string());
  return 0;
}

const Registration export_cmd{{
    "export", "export DOCUMENT OUT.txt|OUT.html|OUT.odt|OUT.tex [--font FAMILY] [--drop-cap N] [--body] [--input=HOW]",
    "Write a document (RTF or plain text) in Unicode Church Slavonic: UTF-8 text with\n"
    "      CR LF line ends, an HTML page, an ODF text document or a XeLaTeX document\n"
    "      (one paragraph per line, colours kept), by OUT's extension.",
    std::string(kPageHelp) + kInputHelp, export_document}};

}  // namespace
}  // namespace rubrikon::cli
