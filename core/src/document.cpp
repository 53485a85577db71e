#include "rubrikon/document.h"

#include <new>

#include "rubrikon/error.h"
#include "rubrikon/file_io.h"
#include "rubrikon/office_document.h"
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

namespace {

// What no text file holds: a NUL byte outside UTF-16, or the start of an RTF
// header cut before it is whole ("{\rt").
bool is_neither_text_nor_rtf(std::string_view data) {
  if (data.starts_with("\xFF\xFE") || data.starts_with("\xFE\xFF")) return false;
  if (data.find('\0') != std::string_view::npos) return true;
  std::size_t i = 0;
  while (i < data.size() && (data[i] == ' ' || data[i] == '\r' || data[i] == '\n' || data[i] == '\t')) ++i;
  const std::string_view head = data.substr(i, 5);
  return head.size() >= 2 && head.size() < 5 && std::string_view("{\\rtf").starts_with(head);
}

WorkingText load(const std::string& path, PlainReading reading, LoadReport* report) {
  std::string data = read_file(path);
  if (looks_like_xz(data)) data = xz_decompress(data, path);
  if (looks_like_rtf(data)) {
    WorkingText text = read_rtf(data, path);
    read_as_typed(text);
    return text;
  }
  if (looks_like_zip(data)) return read_office_document(data, path, reading, report);
  if (looks_like_compound_file(data))
    throw Error("not a text or RTF document", path, 0,
                "a Word 97-2003 document or an encrypted one: open it in a word processor and save it as .docx");
  if (is_neither_text_nor_rtf(data)) throw Error("not a text or RTF document", path);
  return read_plain_text(data, reading, report);
}

}  // namespace

std::string describe(const LoadReport::LeftOut& l) {
  std::string out;
  auto add = [&](int n, const char* one, const char* many) {
    if (n == 0) return;
    out += out.empty() ? "left out: " : ", ";
    out += std::to_string(n) + ' ' + (n == 1 ? one : many);
  };
  add(l.headers, "header", "headers");
  add(l.footers, "footer", "footers");
  add(l.footnotes, "footnote", "footnotes");
  add(l.endnotes, "endnote", "endnotes");
  add(l.comments, "comment", "comments");
  add(l.pictures, "picture", "pictures");
  return out;
}

WorkingText load_document(const std::string& path, PlainReading reading, LoadReport* report) {
  try {
    return load(path, reading, report);
  } catch (const std::bad_alloc&) {
    throw Error("not enough memory", path);
  }
}

void save_rtf(const std::string& path, const WorkingText& text) {
  write_file_atomically(path, write_rtf(text));
}

void save_plain_text(const std::string& path, const WorkingText& text, TextEncoding encoding) {
  write_file_atomically(path, write_plain_text(text, encoding));
}

}  // namespace rubrikon
