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

// Replaces the base at `path`, whose bytes are `data`, with what appending
// `lines` to it leaves, and just as whole or not at all. The lines are
// appended by bases::LineWriter to a scratch copy beside the base, so that a
// hand-edited end of the file is treated exactly as every other append of
// the system treats it.
void replace_base_appending(const std::string& path, std::string_view data, const std::vector<std::string_view>& lines);

}  // namespace rubrikon::maintenance
