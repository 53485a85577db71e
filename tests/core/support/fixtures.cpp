#include "core/support/fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "rubrikon/cp1251.h"

namespace rubrikon::test {

std::string face_of_letter(char letter) {
  for (const auto& [c, face] : kFaceLetters)
    if (c == letter) return std::string(face);
  throw std::invalid_argument(std::string("no face for the letter '") + letter + "'");
}

void append_text(WorkingText& t, std::string_view utf8, std::string_view face) {
  CharFormat f;
  f.face = std::string(face);
  t.append_bytes(cp1251::from_utf8(utf8), t.formats().intern(f));
}

WorkingText text_in_face(std::string_view utf8, std::string_view face) {
  WorkingText t;
  append_text(t, utf8, face);
  return t;
}

WorkingText make_text(std::string_view utf8, std::string_view faces) {
  WorkingText t = text_in_face(utf8);
  const auto n = std::min(faces.size(), static_cast<std::size_t>(t.length()));
  for (std::size_t i = 0; i < n; ++i) t.set_face(static_cast<int>(i) + 1, 1, face_of_letter(faces[i]));
  return t;
}

std::string face_map(const WorkingText& t) {
  std::string s;
  for (int p = 1; p <= t.length(); ++p) {
    char letter = '?';
    for (const auto& [c, face] : kFaceLetters)
      if (face == t.face_at(p)) {
        letter = c;
        break;
      }
    s.push_back(letter);
  }
  return s;
}

std::string utf8_of(const WorkingText& t) { return cp1251::to_utf8(t.text()); }

// --- TempDir --------------------------------------------------------------------

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "rubrikon-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = tmpl;
}

const std::shared_ptr<Database>& TempDir::shared_database() const {
  if (!database_) database_ = Database::open(path());
  return database_;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void TempDir::write(const std::string& name, const std::vector<std::string>& lines) const {
  std::string data;
  for (const auto& l : lines) data += cp1251::from_utf8(l) + "\r\n";
  write_raw(name, data);
}

// A fixture file that cannot be written would make the test check something
// else than it means to, so that is an error of its own.
static void put(const std::string& path, const std::string& bytes, std::ios::openmode mode) {
  std::ofstream out(path, std::ios::binary | mode);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write the test file " + path);
}

void TempDir::write_raw(const std::string& name, const std::string& bytes) const {
  put(file(name), bytes, std::ios::trunc);
}

void TempDir::append_raw(const std::string& name, const std::string& bytes) const {
  put(file(name), bytes, std::ios::app);
}

std::string TempDir::read_raw(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TempDir::read_utf8(const std::string& name) const { return cp1251::to_utf8(read_raw(name)); }

std::vector<std::string> TempDir::lines(const std::string& name) const {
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

bool TempDir::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

std::set<std::string> TempDir::names() const {
  std::set<std::string> s;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) s.insert(e.path().filename().string());
  return s;
}

PassContext context_for(const TempDir& db, PassContext ctx) {
  ctx.database = db.shared_database();
  return ctx;
}

// --- errors ---------------------------------------------------------------------

Error error_from(const std::function<void()>& action, std::string_view what) {
  try {
    action();
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << (what.empty() ? "" : std::string(what) + ": ") << "no error";
  return Error("(no error)");
}

}  // namespace rubrikon::test
