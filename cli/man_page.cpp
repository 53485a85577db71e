#include "man_page.h"

#include <string>
#include <vector>

#include "command.h"

namespace rubrikon::cli {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\t'; }

// The words of `text` joined by single spaces: a paragraph of --help, whose
// lines were broken for the terminal, as one line.
std::string one_line(std::string_view text) {
  std::string out;
  bool gap = false;
  for (const char c : text) {
    if (is_blank(c)) {
      gap = !out.empty();
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    out += c;
  }
  return out;
}

// Text for a roff line: a backslash as \e, a minus as \- (an option's dash,
// never a hyphen to break at), and a line that would begin with a control
// character guarded by \&. The terminal's typesetter drops combining marks,
// so the accents and the titla of the examples are written after their
// letter as the spacing ´, ` and ~ (the titla as the bases' own keys write it).
std::string roff(std::string_view text) {
  static constexpr struct {
    std::string_view mark, shown;
  } kMarks[] = {{"\xCC\x81", "\\(aa"}, {"\xCC\x80", "\\(ga"}, {"\xD2\x83", "\\(ti"}};
  std::string out;
  if (!text.empty() && (text.front() == '.' || text.front() == '\'')) out += "\\&";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    bool mark = false;
    for (const auto& m : kMarks)
      if (text.substr(i, m.mark.size()) == m.mark) {
        out += m.shown;
        i += m.mark.size() - 1;
        mark = true;
        break;
      }
    if (mark) continue;
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

// A tagged paragraph: the tag in bold on its line, the text after it.
void tagged(std::ostream& out, std::string_view tag, std::string_view text) {
  out << ".TP\n\\fB" << roff(one_line(tag)) << "\\fR\n";
  if (const std::string t = one_line(text); !t.empty()) out << roff(t) << "\n";
}

struct Entry {
  std::string name, text;
};

// The entries of a help block: a line that begins (after its indent) with a
// dash starts an option, its name up to the first two blanks and its text
// after them; a line indented further goes on with the text before it. The
// environment's block names its variables on lines of their own, their text
// on the lines after.
std::vector<Entry> entries_of(std::string_view block, bool names_alone) {
  std::vector<Entry> out;
  std::size_t at = 0;
  while (at < block.size()) {
    std::size_t end = block.find('\n', at);
    if (end == std::string_view::npos) end = block.size();
    const std::string_view line = block.substr(at, end - at);
    at = end + 1;
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string_view::npos) continue;
    const std::string_view body = line.substr(indent);
    const bool starts = names_alone ? indent <= 2 : body.front() == '-' && indent <= 8;
    if (starts || out.empty()) {
      const std::size_t split = names_alone ? std::string_view::npos : body.find("  ");
      out.push_back({std::string(body.substr(0, split)),
                     split == std::string_view::npos ? std::string() : std::string(body.substr(split))});
    } else {
      out.back().text.append(" ").append(body);
    }
  }
  return out;
}

// The paragraphs of a text, split at its blank lines.
std::vector<std::string> paragraphs_of(std::string_view text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\n\n", at);
    if (end == std::string_view::npos) end = text.size();
    if (std::string p = one_line(text.substr(at, end - at)); !p.empty()) out.push_back(std::move(p));
    at = end + 2;
  }
  return out;
}

}  // namespace

void print_man_page(std::ostream& out, const ManPageText& text) {
  // man reads the page as UTF-8 by this first line: the help's ё, accents and
  // Church Slavonic letters stay as they are.
  out << ".\\\" -*- coding: UTF-8 -*-\n"
      << ".TH RUBRIKON\\-CLI 1 \"\" \"rubrikon-cli " << text.version << "\" \"User Commands\"\n"
      << ".nh\n.ad l\n"
      << ".SH NAME\nrubrikon\\-cli \\- convert modern Russian text into Church Slavonic orthography\n"
      << ".SH SYNOPSIS\n\\fBrubrikon\\-cli\\fR \\fICOMMAND\\fR [\\fIARGS\\fR]\n"
      << ".br\n\\fBrubrikon\\-cli\\fR \\fICOMMAND\\fR \\fB\\-\\-help\\fR\n"
      << ".br\n\\fBrubrikon\\-cli \\-\\-help\\fR | \\fB\\-\\-version\\fR\n"
      << ".SH DESCRIPTION\n"
      << roff(one_line(text.description)) << "\n"
      << ".SH COMMANDS\n";
  for (const Command& c : commands()) {
    tagged(out, c.usage, c.summary);
    const std::vector<Entry> options = entries_of(c.help, false);
    if (options.empty()) continue;
    out << ".RS\n";
    for (const Entry& o : options) tagged(out, o.name, o.text);
    out << ".RE\n";
  }
  out << ".SH \"DATABASE DIRECTORY\"\n";
  bool first = true;
  for (const std::string& p : paragraphs_of(text.database)) {
    if (!first) out << ".PP\n";
    first = false;
    out << roff(p) << "\n";
  }
  out << ".SH ENVIRONMENT\n";
  for (const Entry& e : entries_of(text.environment, true)) tagged(out, e.name, e.text);
}

}  // namespace rubrikon::cli
