#include "rubrikon/manual/unplaced_words.h"

#include <unordered_map>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/cp1251.h"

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

AskedWords group_words(const std::vector<UnplacedWord>& listed, AskOnce mode) {
  AskedWords out;
  std::unordered_map<std::string, std::size_t> seen;  // the word in capitals -> its index
  for (const UnplacedWord& w : listed) {
    if (mode == AskOnce::EachWord) {
      const auto [it, fresh] = seen.try_emplace(cp1251::uc(w.word), out.words.size());
      if (!fresh) {
        out.places[it->second].push_back(w.start);
        continue;
      }
    }
    out.words.push_back(w);
    out.places.push_back({w.start});
  }
  return out;
}

std::string padded_word(std::string_view word) {
  std::string padded(word);
  if (padded.size() < 17) padded.resize(17, ' ');
  return padded;
}

}  // namespace rubrikon::manual
