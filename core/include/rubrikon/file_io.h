#pragma once
// Whole-file reading and crash-safe writing.

#include <functional>
#include <string>
#include <string_view>

namespace rubrikon {

// Throws Error with the system's text ("File not found", ...) and the path;
// a directory is "is a directory". A FIFO or a device is read as a document
// may be read from a pipe.
std::string read_file(const std::string& path);

// The same for a file of the database, which is only ever a regular file (a
// directory is "File access denied", as for its writers): a FIFO, a socket
// or a device in its place is refused with kNotRegularFile
// without waiting on it (an open FIFO blocks until a writer comes, a
// device may never end).
inline constexpr const char* kNotRegularFile = "is not a regular file";
std::string read_regular_file(const std::string& path);
inline constexpr const char* kIsDirectory = "is a directory";

// Writes `data` to a temporary file in the same folder, flushes it to disk and
// renames it over `path`, so a failure (no permission, disk full) leaves the
// old file whole. The new file keeps the old one's permissions when it existed.
// A `path` that is a symbolic link is written through it: the file it points
// to is replaced and the link stays. An existing `path` that is neither a
// regular file nor a directory (a FIFO, a terminal, /dev/null) is written
// to directly, never renamed over. Errors name `path`. The temporary's name
// is `temp_prefix` and six random characters.
void write_file_atomically(const std::string& path, std::string_view data, std::string_view temp_prefix = ".rubrikon-");

// Takes the bytes a writer hands out piece by piece.
using ByteSink = std::function<void(std::string_view)>;
// The same for bytes `produce` hands to its sink in pieces, so that a large
// document is never held whole in memory. Should `produce` throw, the old
// file stays as it was and the exception goes on.
void write_file_atomically(const std::string& path, const std::function<void(const ByteSink&)>& produce,
                           std::string_view temp_prefix = ".rubrikon-");

}  // namespace rubrikon
