#include "core/support/corpus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "rubrikon/cp1251.h"
#include "rubrikon/file_io.h"

namespace rubrikon::test {

std::string corpus_dir() { return RUBRIKON_CORPUS_DIR; }

std::string corpus_file(std::string_view name) { return corpus_dir() + "/" + std::string(name); }

std::string missing_corpus(std::initializer_list<std::string_view> files) {
  std::string missing;
  for (const auto name : files)
    if (!std::filesystem::exists(corpus_file(name))) missing += (missing.empty() ? "" : ", ") + std::string(name);
  if (missing.empty()) return {};
  return "corpus not found in '" + corpus_dir() + "' (RUBRIKON_CORPUS_DIR): " + missing;
}

std::string shipped_title_lines(std::string_view base) {
  const std::string data =
      read_file((std::filesystem::path(RUBRIKON_SOURCE_DIR) / "data" / "base" / std::string(base)).string());
  if (base != "titbase2.txt") return data;
  std::string out;
  for (std::size_t from = 0; from < data.size();) {
    std::size_t end = data.find('\n', from);
    end = end == std::string::npos ? data.size() : end + 1;
    const std::string_view line(data.data() + from, end - from);
    std::size_t face = 0;
    for (int field = 0; field < 3 && face != std::string_view::npos; ++field) {
      face = line.find(' ', face);
      if (face != std::string_view::npos) ++face;
    }
    if (face != std::string_view::npos && cp1251::uc(std::string(line.substr(face))).find("TITLE") != std::string::npos)
      out += line;
    from = end;
  }
  return out;
}

std::vector<std::string> split(std::string_view s, std::string_view sep) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = s.find(sep, from)) != std::string_view::npos; from = at + sep.size())
    out.emplace_back(s.substr(from, at - from));
  out.emplace_back(s.substr(from));
  return out;
}

std::vector<ExpectedWord> read_expected_words(const std::string& path) {
  constexpr std::size_t kColumns = 10;
  std::vector<ExpectedWord> rows;
  const auto lines = split(read_file(path), "\r\n");
  for (std::size_t i = 1; i < lines.size(); ++i) {  // line 0 is the header
    if (lines[i].empty()) continue;
    const auto f = split(lines[i], "\t");
    if (f.size() < kColumns) {
      ADD_FAILURE() << path << ":" << i + 1 << ": too few columns";
      continue;
    }
    ExpectedWord w;
    w.number = std::atoi(f[0].c_str());
    w.paragraph = std::atoi(f[1].c_str());
    w.pos = std::atoi(f[2].c_str());
    w.source = f[3];
    w.civil = cp1251::from_utf8(f[4]);
    w.glyphs = cp1251::from_utf8(f[5]);
    for (const auto& hex : split(f[6], " "))
      w.bytes.push_back(static_cast<char>(std::strtoul(hex.c_str(), nullptr, 16)));
    w.faces = split(f[7], "|");
    w.flags = f[8];
    w.value = f[9];
    rows.push_back(std::move(w));
  }
  return rows;
}

bool is_word_letter(std::uint8_t b) {
  return b >= 0xC0 || b == 0xA8 || b == 0xB8 || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

std::vector<TextWord> words_of(const WorkingText& t) {
  std::vector<TextWord> out;
  for (int p = 1; p <= t.length();) {
    if (!is_word_letter(t.at(p))) {
      ++p;
      continue;
    }
    TextWord w{p, {}};
    while (p <= t.length() && is_word_letter(t.at(p))) w.bytes.push_back(static_cast<char>(t.at(p++)));
    out.push_back(std::move(w));
  }
  return out;
}

void write_figures(const std::string& name, const std::string& figures) {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const auto path = (ec ? std::filesystem::current_path() : exe.parent_path()) / name;
  std::ofstream(path) << figures;
  std::cout << figures << "(written to " << path.string() << ")\n";
}

}  // namespace rubrikon::test
