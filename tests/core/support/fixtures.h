#pragma once
// What the core tests build their cases from: a working text with faces
// given one letter per character, a throw-away database folder whose files
// are written and read as the system writes them (page 1251, CR LF line
// ends), a pass context aimed at such a folder, and the system's error
// caught from an action that must fail.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rubrikon/database.h"
#include "rubrikon/error.h"
#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"

namespace rubrikon::test {

// --- texts with faces ---------------------------------------------------------

inline constexpr std::string_view kPlainFace = "Irmologion";

// One letter per face, so that a table row can say which character carries
// which face. A blank is plain too, to keep the words of a row apart; the
// lower-case and odd spellings are there for the tests of how faces are
// compared. When faces are shown, a face takes the first letter listed for it.
inline constexpr std::pair<char, std::string_view> kFaceLetters[] = {
    {'.', "Irmologion"},
    {' ', "Irmologion"},
    {'B', "Irmologion Breathing"},
    {'T', "Irmologion SimplexTitled"},
    {'A', "Irmologion Acute"},
    {'G', "Irmologion Grave"},
    {'C', "Irmologion Circumflex"},
    {'E', "Irmologion Erok"},
    {'a', "Irmologion BrthAcute"},
    {'g', "Irmologion BrthGrave"},
    {'c', "Irmologion BrthCircumflex"},
    {'t', "irmologion simplextitled"},
    {'e', "IRMOLOGION EROK"},
    {'u', "IRMOLOGION ACUTE"},
    {'l', "irmologion circumflex"},
    {'b', "IRMOLOGION BRTHGRAVE"},
    {'k', "Irmologion Acute Bold"},
    {'x', "Times New Roman"},
};

// The face a letter stands for; an unknown letter is a fault of the test
// (std::invalid_argument).
std::string face_of_letter(char letter);

// Appends `utf8`, as page bytes, in one face.
void append_text(WorkingText& t, std::string_view utf8, std::string_view face = kPlainFace);

// `utf8` as page bytes, every character in `face`.
WorkingText text_in_face(std::string_view utf8, std::string_view face = kPlainFace);

// `utf8` as page bytes; `faces`, when given, has one face letter per page
// byte (the characters past its end stay plain "Irmologion").
WorkingText make_text(std::string_view utf8, std::string_view faces = {});

// The faces of `t`, one letter per character; '?' for a face with no letter.
std::string face_map(const WorkingText& t);

// The page bytes of `t` as UTF-8.
std::string utf8_of(const WorkingText& t);

// --- a throw-away database folder -------------------------------------------

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder as the passes take it: ending in '/'.
  std::string path() const { return dir_ + "/"; }
  std::string file(const std::string& name) const { return dir_ + "/" + name; }
  // The folder opened as a database, the same one at every call.
  Database& database() const { return *shared_database(); }
  const std::shared_ptr<Database>& shared_database() const;

  // UTF-8 lines, written as page 1251 with CR LF after each.
  void write(const std::string& name, const std::vector<std::string>& lines) const;
  void write_raw(const std::string& name, const std::string& bytes) const;
  void append_raw(const std::string& name, const std::string& bytes) const;

  std::string read_raw(const std::string& name) const;
  // A file's content as UTF-8, for comparing with literals.
  std::string read_utf8(const std::string& name) const;
  // The file's lines as UTF-8, split at CR LF; a last line without its line
  // end comes back marked "<unterminated>".
  std::vector<std::string> lines(const std::string& name) const;

  bool exists(const std::string& name) const;
  // Every name in the folder, to see what a command left behind.
  std::set<std::string> names() const;

 private:
  std::string dir_;
  mutable std::shared_ptr<Database> database_;
};

// A pass context whose database is `db`.
PassContext context_for(const TempDir& db, PassContext ctx = {});

// --- progress and stop requests -----------------------------------------------

// Records every progress report of a pass.
struct ProgressLog {
  std::vector<int> positions;
  PassContext context(const Settings* settings = nullptr) {
    PassContext c;
    c.progress = [this](int p) { positions.push_back(p); };
    c.settings = settings;
    return c;
  }
};

// A stop request granted from the `at`th time a pass asks on, as a real
// stop stays requested once made; `asked` counts the questions.
struct StopRequest {
  explicit StopRequest(int at) : at(at) {}
  int at;
  int asked = 0;
  std::function<bool()> callback() {
    return [this] { return ++asked >= at; };
  }
};

// --- errors ---------------------------------------------------------------------

// Runs `action`, which must throw the system's error, and returns that error.
// When it throws none the test fails, naming `what`, and the error returned
// has the message "(no error)", so that the checks made on it fail as well.
// Any other exception is left to reach the test.
Error error_from(const std::function<void()>& action, std::string_view what = {});

}  // namespace rubrikon::test
