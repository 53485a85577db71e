#pragma once
// The manual page of rubrikon-cli in roff, written from the same command table
// as --help, so that the two never say different things: one paragraph per
// command and one per option, every character as --help has it.

#include <ostream>
#include <string_view>

namespace rubrikon::cli {

struct ManPageText {
  std::string_view version;      // "0.1.0"
  std::string_view description;  // what the program is, one paragraph
  std::string_view database;     // where the database directory is, paragraphs split by blank lines
  std::string_view environment;  // the variables, as --help lists them ("  NAME\n      what...")
};

void print_man_page(std::ostream& out, const ManPageText& text);

}  // namespace rubrikon::cli
