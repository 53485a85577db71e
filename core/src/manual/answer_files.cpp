#include "rubrikon/manual/answer_files.h"

#include <vector>

#include "rubrikon/bases/base_file.h"

namespace rubrikon::manual {

void append_answer(const std::string& path, const std::string& line) {
  bases::LineWriter w(path, bases::WriteMode::Append);
  w.write_line(line);
  w.close();
}

void append_answer_file(const std::string& answers_path, const std::string& base_path) {
  const bases::FileLines answers = bases::read_lines(answers_path);
  std::vector<std::string> lines;
  for (std::string_view l : answers.lines)
    if (!l.empty()) lines.emplace_back(l);
  bases::append_lines(base_path, lines);
}

}  // namespace rubrikon::manual
