#include "rubrikon/error.h"

#include <cerrno>

namespace rubrikon {

Error::Error(std::string message, std::string path, int line, std::string detail)
    : std::runtime_error(compose(message, path, line, detail)),
      message_(std::move(message)),
      path_(std::move(path)),
      line_(line),
      detail_(std::move(detail)) {}

std::string Error::compose(const std::string& message, const std::string& path, int line, const std::string& detail) {
  std::string s;
  if (!path.empty()) {
    s += path;
    if (line > 0) s += ":" + std::to_string(line);
    s += ": ";
  }
  s += message;
  if (!detail.empty()) s += " (" + detail + ")";
  return s;
}

std::string io_error_text(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return "File not found";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return "File access denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // the file-size limit: to the user, as good as a full disk
      return "Disk full";
    case ENAMETOOLONG:
      return "File name too long";
    case ELOOP:
      return "Too many levels of symbolic links";
    default:
      return "I/O error " + std::to_string(e);
  }
}

}  // namespace rubrikon
