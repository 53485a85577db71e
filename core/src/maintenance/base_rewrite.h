#pragma once
// Whole-file replacement of a base, shared by sorting and linking.

#include <string>
#include <string_view>
#include <vector>

namespace rubrikon::maintenance {

// Replaces the content of the base at `path` with `data` through a temporary
// file renamed over it, so that a failure at any point leaves the old base
// whole. A base that is a symbolic link keeps the link: the file it points to
// is replaced. Throws rubrikon::Error with `path`.
void replace_base(const std::string& path, std::string_view data);

// The bytes that appending `lines` to a file holding `data` leaves, by the
// rules of bases::LineWriter's append: an end-of-file byte and what follows
// it are cut off, a last line without its line end gets CR LF first, and
// every new line ends in CR LF.
std::string with_lines_appended(std::string_view data, const std::vector<std::string_view>& lines);

}  // namespace rubrikon::maintenance
