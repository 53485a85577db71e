#pragma once
// Appending a record list of the grabber to a base ("Add to base").

#include <string>
#include <vector>

namespace rubrikon::grabber {

// Appends `lines`, each ended by CR LF, to the base at `path`, which must
// already exist ("File not found" otherwise, even for a list with nothing to
// write). The list's first line is never written: it is the empty line a
// record list starts with. Of the other lines, those of fewer than 4 bytes
// are skipped; the rest go out exactly as they stand, in order, with no test
// for duplicates. The append is whole or nothing: on a failure the base is
// cut back to what it held, and the Error says that nothing was added.
// Holds the database's write lock while it writes.
//
// Returns the number of lines written. Throws rubrikon::Error with the path.
int addtobase(const std::vector<std::string>& lines, const std::string& path);

// The lines of a record list that addtobase writes, in order.
std::vector<std::string> records_to_add(const std::vector<std::string>& lines);

}  // namespace rubrikon::grabber
