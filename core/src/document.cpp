#include "rubrikon/document.h"

#include "rubrikon/file_io.h"
#include "rubrikon/typed_text.h"
#include "rubrikon/xz.h"

namespace rubrikon {

bool looks_like_rtf(std::string_view data) {
  // Word and WordPad write "{\rtf1"; some writers put white space first.
  std::size_t i = 0;
  while (i < data.size() && (data[i] == ' ' || data[i] == '\r' || data[i] == '\n' || data[i] == '\t'))
    ++i;
  return data.substr(i).starts_with("{\\rtf");
}

WorkingText load_document(const std::string& path, PlainReading reading, LoadReport* report) {
  std::string data = read_file(path);
  if (looks_like_xz(data)) data = xz_decompress(data, path);
  if (looks_like_rtf(data)) {
    WorkingText text = read_rtf(data, path);
    read_as_typed(text);
    return text;
  }
  return read_plain_text(data, reading, report);
}

void save_rtf(const std::string& path, const WorkingText& text) {
  write_file_atomically(path, write_rtf(text));
}

void save_plain_text(const std::string& path, const WorkingText& text, TextEncoding encoding) {
  write_file_atomically(path, write_plain_text(text, encoding));
}

}  // namespace rubrikon
