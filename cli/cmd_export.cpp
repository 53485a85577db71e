// The export command: a document in Unicode Church Slavonic, as text, a web
// page, an ODF text document or a XeLaTeX document.

#include <filesystem>
#include <string_view>

#include "command.h"
#include "rubrikon/document.h"
#include "rubrikon/error.h"
#include "rubrikon/file_io.h"
#include "rubrikon/unicode/html_export.h"

namespace rubrikon::cli {
namespace {

// The list convert --review wrote: after its header, position TAB length
// TAB word TAB reason TAB score per line; each word marked with its reason
// and score.
std::vector<unicode::CheckMark> read_review(const std::string& path) {
  const std::string data = read_file(path);
  std::vector<unicode::CheckMark> out;
  std::size_t at = 0;
  int line = 0;
  while (at < data.size()) {
    std::size_t end = data.find('\n', at);
    if (end == std::string::npos) end = data.size();
    std::string l = data.substr(at, end - at);
    at = end + 1;
    ++line;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (line == 1 || l.empty()) continue;  // the header
    std::vector<std::string> f;
    for (std::size_t s = 0;;) {
      const std::size_t t = l.find('\t', s);
      f.push_back(l.substr(s, t == std::string::npos ? std::string::npos : t - s));
      if (t == std::string::npos) break;
      s = t + 1;
    }
    if (f.size() < 5) throw Error("not a line of a review list", path, line);
    auto number = [&](const std::string& v) {
      if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos)
        throw Error("'" + v + "' is not a valid integer value", path, line);
      return std::stoi(v);
    };
    out.push_back({number(f[0]), number(f[1]), f[3] + ' ' + f[4]});
  }
  return out;
}

int export_document(const Args& raw) {
  std::vector<std::string> values = kPageValues;
  values.push_back(kInputOption);
  values.push_back("--review");
  const auto args = parse_args(raw, kPageFlags, values);
  if (args.positional.size() != 2) throw UsageError{"expected DOCUMENT and OUT"};
  const std::string& in = args.positional[0];
  const std::string& out = args.positional[1];
  // Checked before loading, so a wrong call costs nothing and leaves no file.
  const auto format = unicode::page_format_of(out);
  if (!format) throw UsageError{"OUT must end in .txt, .html, .odt or .tex: " + out};
  page_options(args);

  const std::string review = args.value("--review");
  if (!review.empty() && *format != unicode::PageFormat::Html)
    throw UsageError{"--review marks the words on an .html page only: " + out};
  // Read before the document, so that a bad list leaves no page behind.
  const std::vector<unicode::CheckMark> marks =
      review.empty() ? std::vector<unicode::CheckMark>{} : read_review(review);

  const WorkingText text = load_input(in, args);
  if (!review.empty())
    write_file_atomically(
        out, unicode::to_html(text, std::filesystem::path(in).filename().string(), page_options(args).font, marks));
  else
    write_page(text, out, *format, args, std::filesystem::path(in).filename().string());
  return 0;
}

const Registration export_cmd{{"export",
                               "export DOCUMENT OUT.txt|OUT.html|OUT.odt|OUT.tex [--font FAMILY] [--drop-cap N] "
                               "[--body] [--review REVIEW.tsv] [--input=HOW]",
                               "Write a document (RTF or plain text) in Unicode Church Slavonic: UTF-8 text with\n"
                               "      CR LF line ends, an HTML page, an ODF text document or a XeLaTeX document\n"
                               "      (one paragraph per line, colours kept), by OUT's extension.",
                               std::string(kPageHelp) +
                                   "      --review REVIEW.tsv  on an .html page, underline the words of that list\n"
                                   "                      (convert --review), each with its reason and score\n" +
                                   kInputHelp,
                               export_document}};

}  // namespace
}  // namespace rubrikon::cli
