#pragma once
// One error type for every file the system reads or writes. It keeps the
// system's own message ("File not found", "'%s' is not a valid integer value",
// ...) apart from where it happened, so a front end can show both.

#include <stdexcept>
#include <string>

namespace rubrikon {

class Error : public std::runtime_error {
 public:
  // `message` is the system's text; `path` the file's full path (may be empty);
  // `line` the 1-based line (0 when no line applies); `detail` an optional
  // further explanation (for a document: where the fault was found).
  Error(std::string message, std::string path = {}, int line = 0, std::string detail = {});

  const std::string& message() const { return message_; }
  const std::string& path() const { return path_; }
  int line() const { return line_; }
  const std::string& detail() const { return detail_; }

 private:
  static std::string compose(const std::string& message, const std::string& path, int line, const std::string& detail);
  std::string message_, path_;
  int line_;
  std::string detail_;
};

// The system's texts for an input/output failure, from errno.
std::string io_error_text(int errno_value);

}  // namespace rubrikon
