#pragma once
// The members of a zipped office document, by name, and the readers of each
// kind of document over them.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rubrikon::office {

struct RunText;

class Parts {
 public:
  Parts(std::string_view zip_bytes, const std::string& file);
  const std::string* find(const std::string& name) const {
    const auto it = members_.find(name);
    return it == members_.end() ? nullptr : &it->second;
  }
  std::vector<std::string> names() const;

 private:
  std::map<std::string, std::string> members_;
};

RunText read_docx_runs(const Parts& parts, const std::string& file);
RunText read_odt_runs(const Parts& parts, const std::string& file);

}  // namespace rubrikon::office
