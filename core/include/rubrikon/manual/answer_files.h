#pragma once
// The answer files "base_add.txt" and "base_ad2.txt": each answer is on disk
// the moment it is given, and at the end of a stage the answers join their base.

#include <string>

namespace rubrikon::manual {

// Adds one line (and CR LF) to the end of the answer file at `path`, which the
// stage has created. The file is closed again at once, so that an answer
// survives whatever happens to the program afterwards.
void append_answer(const std::string& path, const std::string& line);

// Appends every non-empty line of the answer file, in order, to the end of
// the base at `base_path`, which must exist ("File not found" otherwise).
void append_answer_file(const std::string& answers_path, const std::string& base_path);

}  // namespace rubrikon::manual
