// The export command: a document in Unicode Church Slavonic, as text or as a web page.

#include <filesystem>
#include <string_view>

#include "command.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/unicode/church_slavonic.h"
#include "rubrikon/unicode/html_export.h"

namespace rubrikon::cli {
namespace {

enum class ExportFormat { Text, Html };

struct Extension {
  std::string_view suffix;  // lower case
  ExportFormat format;
};

constexpr Extension kExtensions[] = {
    {".txt", ExportFormat::Text},
    {".html", ExportFormat::Html},
    {".htm", ExportFormat::Html},
};

const Extension* extension_of(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const Extension& e : kExtensions)
    if (ext == e.suffix) return &e;
  return nullptr;
}

int export_document(const Args& raw) {
  const auto args = parse_args(raw, {}, {kInputOption});
  if (args.positional.size() != 2) throw UsageError{"expected DOCUMENT and OUT"};
  const std::string& in = args.positional[0];
  const std::string& out = args.positional[1];
  // Checked before loading, so a wrong call costs nothing and leaves no file.
  const Extension* ext = extension_of(out);
  if (!ext) throw UsageError{"OUT must end in .txt or .html: " + out};

  const WorkingText text = load_input(in, args);
  switch (ext->format) {
    case ExportFormat::Text:
      write_file_atomically(out, unicode::to_utf8(text));
      break;
    case ExportFormat::Html:
      write_file_atomically(out, unicode::to_html(text, std::filesystem::path(in).filename().string()));
      break;
  }
  return 0;
}

const Registration export_cmd{{
    "export", "export DOCUMENT OUT.txt|OUT.html [--input=HOW]",
    "Write a document (RTF or plain text) in Unicode Church Slavonic: UTF-8 text with\n"
    "      CR LF line ends, or an HTML page (one paragraph per line, colours kept).",
    kInputHelp, export_document}};

}  // namespace
}  // namespace rubrikon::cli
