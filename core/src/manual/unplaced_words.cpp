#include "rubrikon/manual/unplaced_words.h"

#include "rubrikon/bases/base_file.h"

namespace rubrikon::manual {

std::vector<UnplacedWord> read_unplaced_words(const std::string& path) {
  const bases::FileLines file = bases::read_lines(path);
  std::vector<UnplacedWord> words;
  int line_no = 0;
  for (std::string_view line : file.lines) {
    ++line_no;
    if (line.empty()) break;
    const bases::FieldSplit f = bases::split_field(line);
    words.push_back({std::string(f.head), bases::to_int(f.rest, path, line_no)});
  }
  return words;
}

std::string padded_word(std::string_view word) {
  std::string padded(word);
  if (padded.size() < 17) padded.resize(17, ' ');
  return padded;
}

}  // namespace rubrikon::manual
