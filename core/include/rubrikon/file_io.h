#pragma once
// Whole-file reading and crash-safe writing.

#include <string>
#include <string_view>

namespace rubrikon {

// Throws Error with the system's text ("File not found", ...) and the path.
std::string read_file(const std::string& path);

// Writes `data` to a temporary file in the same folder, flushes it to disk and
// renames it over `path`, so a failure (no permission, disk full) leaves the
// old file whole. The new file keeps the old one's permissions when it existed.
// A `path` that is a symbolic link is written through it: the file it points
// to is replaced and the link stays. Errors name `path`. The temporary's name
// is `temp_prefix` and six random characters.
void write_file_atomically(const std::string& path, std::string_view data,
                           std::string_view temp_prefix = ".rubrikon-");

}  // namespace rubrikon
