#include "rubrikon/manual/answer_files.h"

#include <vector>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/write_lock.h"

namespace rubrikon::manual {

void append_answer(const std::string& path, const std::string& line) {
  const bases::WriteLock lock(bases::directory_of(path), "answer");
  bases::LineWriter w(path, bases::WriteMode::Append);
  w.write_line(line);
  w.close();
}

void append_answer_file(const std::string& answers_path, const std::string& base_path) {
  const bases::WriteLock lock(bases::directory_of(base_path), "answers to the base");
  const bases::FileLines answers = bases::read_lines(answers_path);
  std::vector<std::string> lines;
  for (std::string_view l : answers.lines)
    if (!l.empty()) lines.emplace_back(l);
  bases::append_lines(base_path, lines);
}

}  // namespace rubrikon::manual
