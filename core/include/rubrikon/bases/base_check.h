#pragma once
// Lines of a base that can only give a wrong result: read as they stand they
// would put an iat on a consonant, a fita on an o, an accent on a consonant
// or in a face no font has, a title's face on another letter, or replace a
// word by nothing. The look-ups and the title list skip such lines (a later
// line for the same word may then answer), and `rubrikon-cli check` lists
// them with file, line and why, so that they can be mended.
//
// A line whose number is not a number at all is not skipped: the look-up
// that meets it fails with the file and line, as it always has; check lists
// it too.

#include <string>
#include <string_view>
#include <vector>

namespace rubrikon {
class Database;
}

namespace rubrikon::bases {

// Why `line` of the base named `base_name` (kAccentBase, kIatBase, a letter
// base or a title base) can only give a wrong result; empty when it can give
// a right one. Bases of other names have no such lines.
std::string wrong_line(std::string_view base_name, std::string_view line);
// Whether the check counts `line` among the lines passed over: a wrong line,
// or one without a space, which never answers.
bool passed_over(std::string_view base_name, std::string_view line);

struct BaseFinding {
  std::string path;
  int line = 0;          // 0: the file as a whole (it cannot be read)
  std::string reason;    // code page 1251
  bool skipped = false;  // a wrong line, which the look-ups pass over
};

// Every wrong line of every base of `db`, base by base in file order (the
// Bible's pair of title bases where the directory has them), with the lines
// that cannot be read at all (a bad number)
// and the files that cannot be read (missing, UTF-8, an end-of-file byte
// inside, not a regular file): the root and suffix bases among them when
// the directory has them, and the context base, with its first bad record.
std::vector<BaseFinding> check_database(const Database& db);

// The number of lines the look-ups and the title list skip in `db`:
// the wrong lines among the findings above.
std::size_t skipped_line_count(const Database& db);

}  // namespace rubrikon::bases
