#include "rubrikon/document.h"

#include <algorithm>
#include <new>

#include "rubrikon/char_classes.h"
#include "rubrikon/error.h"
#include "rubrikon/file_io.h"
#include "rubrikon/office_document.h"
#include "rubrikon/typed_text.h"
#include "rubrikon/xz.h"

namespace rubrikon {

bool looks_like_rtf(std::string_view data) {
  // Word and WordPad write "{\rtf1"; some writers put white space first.
  std::size_t i = 0;
  while (i < data.size() && (data[i] == ' ' || data[i] == '\r' || data[i] == '\n' || data[i] == '\t')) ++i;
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

bool has_rtf_extension(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".rtf";
}

// The line of byte `at` of `data`, counted from 1.
int line_at(std::string_view data, std::size_t at) {
  return 1 + static_cast<int>(std::count(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

Error no_document(const std::string& path) { return Error("not a text or RTF document", path); }

Error word_too_long(const std::string& path, int line) {
  return Error("a word longer than " + std::to_string(kLongestWord) + " letters: no document holds one", path, line);
}

// The bytes of one word of plain text at most: every letter in UTF-8 with
// marks on it, and then some. Longer runs without a blank or a stop are
// refused before the text is built from them.
constexpr std::size_t kLongestWordBytes = kLongestWord * 16;

bool breaks_words(std::uint8_t b) { return b < 0x80 && !((b | 0x20) >= 'a' && (b | 0x20) <= 'z'); }

void check_word_bytes(std::string_view data, std::size_t from, const std::string& path) {
  std::size_t start = from;
  while (start > 0 && !breaks_words(static_cast<std::uint8_t>(data[start - 1]))) --start;
  std::size_t run = 0;
  for (std::size_t i = start; i < data.size(); ++i) {
    run = breaks_words(static_cast<std::uint8_t>(data[i])) ? 0 : run + 1;
    if (run > kLongestWordBytes) throw word_too_long(path, line_at(data, i));
  }
}

// What is unpacked of a compressed document, looked at as it comes: zeros,
// or one word of megabytes, are no document, and are refused before the
// rest is unpacked.
void check_unpacked(std::string_view data, std::size_t from, const std::string& path) {
  // UTF-16 has NULs and no bytes to judge; an office document is a zip.
  if (data.starts_with("\xFF\xFE") || data.starts_with("\xFE\xFF") || looks_like_zip(data)) return;
  if (looks_like_rtf(data)) {
    // A writer may pad the end with a few NULs; never with 64 KB of them.
    constexpr std::size_t kPadding = 1 << 16;
    const std::size_t look = from > kPadding ? from - kPadding : 0;
    if (data.substr(look).find(std::string(kPadding, '\0')) != std::string_view::npos) throw no_document(path);
    return;
  }
  if (data.find('\0', from) != std::string_view::npos) throw no_document(path);
  check_word_bytes(data, from, path);
}

// A run of more than kLongestWord letters in the text read.
void check_words(const WorkingText& text, const std::string& path) {
  int run = 0, line = 1;
  const int n = text.length();
  for (int p = 1; p <= n; ++p) {
    const std::uint8_t b = text.at(p);
    if (b == '\n') ++line;
    // '#' and '_' code letters of the fonts, but a line of underscores is
    // no word.
    run = (is_vowel(b) || is_consonant(b)) && b != '#' && b != '_' ? run + 1 : 0;
    if (run > kLongestWord) throw word_too_long(path, line);
  }
}

WorkingText load(const std::string& path, PlainReading reading, LoadReport* report) {
  std::string data = read_file(path);
  if (looks_like_xz(data))
    data = xz_decompress(data, path, std::size_t{1} << 31,
                         [&](std::string_view unpacked, std::size_t from) { check_unpacked(unpacked, from, path); });
  if (looks_like_rtf(data)) {
    WorkingText text = read_rtf(data, path);
    check_words(text, path);
    read_as_typed(text);
    return text;
  }
  if (looks_like_zip(data)) {
    WorkingText text = read_office_document(data, path, reading, report);
    check_words(text, path);
    return text;
  }
  if (looks_like_compound_file(data))
    throw Error("not a text or RTF document", path, 0,
                "a Word 97-2003 document or an encrypted one: open it in a word processor and save it as .docx");
  // A PDF may hold nothing but ASCII bytes, which would be read as text.
  if (data.starts_with("%PDF-"))
    throw Error("not a text or RTF document", path, 0,
                "a PDF: copy its text into the program, or convert it to a text or RTF document");
  if (is_neither_text_nor_rtf(data)) throw no_document(path);
  // A file named .rtf that is something else (an HTML page saved under the
  // name) would be read as plain text, markup and all.
  if (has_rtf_extension(path)) throw Error("not an RTF document: the file does not begin with {\\rtf", path);
  if (!data.starts_with("\xFF\xFE") && !data.starts_with("\xFE\xFF")) check_word_bytes(data, 0, path);
  WorkingText text = read_plain_text(data, reading, report);
  check_words(text, path);
  return text;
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
  write_file_atomically(path, [&](const ByteSink& sink) { write_rtf(text, sink); });
}

void save_plain_text(const std::string& path, const WorkingText& text, TextEncoding encoding) {
  write_file_atomically(path, write_plain_text(text, encoding));
}

}  // namespace rubrikon
