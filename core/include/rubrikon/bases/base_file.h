#pragma once
// Reading and writing base files and working files: the one place where the
// line, field and number conventions of the database directory live.
//
//   - bytes are code page 1251; a file that is UTF-8 (saved so by an editor)
//     is refused with "not code page 1251" rather than read as mojibake;
//   - a line ends at CR LF, at CR or at LF, whichever the editor wrote;
//   - the byte 0x1A ends the file when nothing but line ends and 0x1A
//     follow it (the old end-of-file mark); anywhere else it would hide the
//     lines after it, and is an error naming the file and line;
//   - a field is the text before the first space of what is left of the line,
//     and the last field of a format is everything that is left; nothing is
//     trimmed, and a line without a space has an empty first field;
//   - every line written ends in CR LF.
//
// Every failure is a rubrikon::Error with the system's text and the file's
// full path; a bad number also carries its line number.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rubrikon {
class Database;
}

namespace rubrikon::bases {

// File names in the database directory.
inline constexpr std::string_view kAccentBase = "udbasen.txt";
inline constexpr std::string_view kIatBase = "iatbasen.txt";
inline constexpr std::string_view kFitaBase = "fbasen.txt";
inline constexpr std::string_view kIgicsaBase = "vbasen.txt";
inline constexpr std::string_view kOmegaBase = "wbasen.txt";
inline constexpr std::string_view kZeloBase = "sbasen.txt";
inline constexpr std::string_view kTitleBase = "titbasen.txt";
inline constexpr std::string_view kTitleBase2 = "titbase2.txt";
// The pair of title bases of the Bible's usage (rubrikon/title_usage.h), read
// in place of the two above when a conversion follows it.
inline constexpr std::string_view kBibleTitleBase = "titbible.txt";
inline constexpr std::string_view kBibleTitleBase2 = "titbible2.txt";
// The neighbour choice between titled and spelt-out forms, for the service
// books and for the Bible (rubrikon/bases/title_list.h).
inline constexpr std::string_view kTitleNear = "titctx.txt";
inline constexpr std::string_view kBibleTitleNear = "titbctx.txt";
// How often the books of each usage title a word they title only sometimes
// (rubrikon/bases/title_shares.h).
inline constexpr std::string_view kTitleShares = "titshare.txt";
inline constexpr std::string_view kRootBase = "korbasen.txt";
inline constexpr std::string_view kSuffixBase = "sufbasen.txt";
inline constexpr std::string_view kAccentUnplaced = "prom.txt";
inline constexpr std::string_view kIatUnplaced = "prom2.txt";
inline constexpr std::string_view kAccentAnswers = "base_add.txt";
inline constexpr std::string_view kIatAnswers = "base_ad2.txt";

// Every file of the database directory: the bases and the working files.
inline constexpr std::string_view kDatabaseFiles[] = {
    kAccentBase,     kIatBase,         kFitaBase,
    kIgicsaBase,     kOmegaBase,       kZeloBase,
    kTitleBase,      kTitleBase2,      kRootBase,
    kSuffixBase,     kAccentUnplaced,  kIatUnplaced,
    kAccentAnswers,  kIatAnswers,      "ctxbasen.txt" /* the context base */,
    kBibleTitleBase, kBibleTitleBase2, kTitleShares,
    kTitleNear,      kBibleTitleNear,  "guessbasen.txt" /* the guess base */,
    "errbasen.txt" /* the error base (review/error_base.h) */};

// The name of the database file that `path` is (the same file, through any
// link or spelling of the path; or, for a path not there yet, the same
// place), or empty when it is none of them.
std::string_view database_file_at(const Database& db, const std::string& path);

// `base_dir` ends in '/'; a file is addressed by plain concatenation.
std::string base_path(std::string_view base_dir, std::string_view file_name);

// The lines of a file's bytes by the conventions above. The views point into
// `data`. The errors name `path`.
std::vector<std::string_view> split_lines(std::string_view data, const std::string& path = {});

// Where the readable content of `data` ends: before a final 0x1A (and the
// line ends and 0x1A after it), or at its end. A 0x1A anywhere before that
// throws the error above.
std::size_t readable_end(std::string_view data, const std::string& path);

// Throws "not code page 1251" (with how to convert the file) for bytes that
// are UTF-8 text.
void check_code_page(std::string_view data, const std::string& path);

// Calls f(line) for each line of split_lines(data, path), in order, after
// the same checks, without making the vector: the index builds read a base
// of 200,000 lines straight from its bytes.
template <class F>
void for_each_line(std::string_view data, const std::string& path, F&& f) {
  data = data.substr(0, readable_end(data, path));
  check_code_page(data, path);
  // A plain scan: find_first_of with a set of two looks each byte up in the
  // set with a call.
  const char* const begin = data.data();
  const std::size_t n = data.size();
  std::size_t pos = 0;
  while (pos < n) {
    std::size_t end = pos;
    while (end < n && begin[end] != '\r' && begin[end] != '\n') ++end;
    f(std::string_view(begin + pos, end - pos));
    if (end == n) break;
    pos = end + 1;
    if (begin[end] == '\r' && pos < n && begin[pos] == '\n') ++pos;
  }
}

// One field off the front of a line: `head` is the text before the first
// space, `rest` what follows that space. Without a space, `head` is empty and
// `rest` is the whole line.
struct FieldSplit {
  std::string_view head;
  std::string_view rest;
};
FieldSplit split_field(std::string_view line);

// A decimal integer field: optional leading spaces, an optional sign, one or
// more digits, and nothing after them; the value must fit 32 bits. Anything
// else throws "'TEXT' is not a valid integer value" with `path` and `line`.
std::int32_t to_int(std::string_view text, const std::string& path, int line);

// All lines of a file (read whole). Throws the input/output error with the path.
struct FileLines {
  std::string data;
  std::vector<std::string_view> lines;  // views into data
};
FileLines read_lines(const std::string& path);

enum class WriteMode {
  Rewrite,  // create the file, or empty it
  Append,   // add at the end of a file that must already exist
};

// Writes lines one at a time, as the stages do with their working files: a
// file being rewritten is empty from the moment it is opened, and what was
// written before a failure stays written, but only in whole lines: a line
// that a failing write (a full disk) cut short is taken off again.
//
// Appending to a file edited by hand loses nothing and merges nothing: a file
// whose last line lacks its line end gets CR LF before the first new line,
// and a final end-of-file byte 0x1A (with the line ends after it) is cut off,
// so the new lines are not hidden behind it.
class LineWriter {
 public:
  LineWriter(std::string path, WriteMode mode);
  ~LineWriter();  // closes without reporting errors; call close() to see them
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  void write_line(std::string_view line);  // the line and CR LF
  void close();
  // Append: puts the file back as it was before this writer opened it, its
  // repaired end included; for a writer that failed or was closed as well.
  // Returns false when the file could not be put back.
  bool roll_back() noexcept;
  const std::string& path() const { return path_; }

 private:
  void flush();
  void drop_cut_line(std::size_t done);
  [[noreturn]] void fail(int errno_value);

  std::string path_;
  int fd_ = -1;
  std::string buffer_;
  long long offset_ = 0;                                // where the buffer's first byte goes in the file
  long long cut_at_ = -1;                               // append: where an end-of-file byte stands
  long long start_ = -1;                                // append: where the readable content ended
  std::string old_tail_;                                // append: the bytes from start_ on, as they were
  std::string old_data_;                                // append: the whole file as it was
  unsigned long long opened_dev_ = 0, opened_ino_ = 0;  // append: the file opened
  bool needs_line_end_ = false;                         // append: the last line lacks its CR LF
  bool ends_in_lone_cr_ = false;                        // append: the last line ends in CR alone
};

// Whole-file conveniences over LineWriter.
void rewrite_lines(const std::string& path, const std::vector<std::string>& lines);

// Appends to one file or to several as one step: either every file gets all
// its lines, or (on any failure) every file is cut back to what it held
// before, and the Error, naming the file that failed, says in its detail that
// nothing was added. Every file must exist, even one given no lines.
struct Appending {
  std::string path;
  std::vector<std::string> lines;
};
inline constexpr const char* kNothingAdded = "nothing was added";
// `then`, when given, runs once every file has its lines (still under the
// caller's lock): should it fail, the files are put back as they were too,
// even one it replaced meanwhile (a sort of the bases appended to), and its
// Error comes back with the same detail.
void append_all(const std::vector<Appending>& files, const std::function<void()>& then = {});
void append_lines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace rubrikon::bases
