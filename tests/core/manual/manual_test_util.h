#pragma once
// A throw-away database directory for the manual-stage tests, with files
// written and read as the system writes them: page 1251, CR LF line ends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rubrikon/cp1251.h"

namespace rubrikon::test {

class BaseDir {
 public:
  BaseDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "rubrikon-manual-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
  }
  ~BaseDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  BaseDir(const BaseDir&) = delete;
  BaseDir& operator=(const BaseDir&) = delete;

  // The directory as the passes take it: ending in '/'.
  std::string path() const { return dir_.string() + "/"; }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

  // Writes UTF-8 `lines` as page-1251 lines, each ending in CR LF.
  void write(const std::string& name, const std::vector<std::string>& lines) const {
    std::string data;
    for (const auto& l : lines) data += cp1251::from_utf8(l) + "\r\n";
    write_raw(name, data);
  }
  void write_raw(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary) << bytes;
  }
  std::string read_raw(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The file's lines as UTF-8, split at CR LF; the last line must end too.
  std::vector<std::string> lines(const std::string& name) const {
    const std::string data = read_raw(name);
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < data.size()) {
      const auto end = data.find("\r\n", at);
      if (end == std::string::npos) {
        out.push_back("<unterminated>" + cp1251::to_utf8(data.substr(at)));
        break;
      }
      out.push_back(cp1251::to_utf8(data.substr(at, end - at)));
      at = end + 2;
    }
    return out;
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

 private:
  std::filesystem::path dir_;
};

}  // namespace rubrikon::test
