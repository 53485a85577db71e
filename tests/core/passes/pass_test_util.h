#pragma once
// Small helpers for the pass tests: building a text with faces, and showing
// the faces of a text as one letter per character so a table row can say
// where every mark must be.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "rubrikon/cp1251.h"
#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"

namespace rubrikon::test {

// One letter per face in a face map: '.' plain, 'B' breathing, 'T' titla,
// 'A' acute, 'E' erok, 'x' a non-Irmologion face ("Times New Roman").
inline const std::map<char, std::string>& face_letters() {
  static const std::map<char, std::string> m{
      {'.', "Irmologion"},          {'B', "Irmologion Breathing"},
      {'T', "Irmologion SimplexTitled"}, {'A', "Irmologion Acute"},
      {'E', "Irmologion Erok"},     {'x', "Times New Roman"},
      {'t', "irmologion simplextitled"}, {'e', "IRMOLOGION EROK"},
  };
  return m;
}

// `utf8` is the text; `faces`, when given, has one face letter per page byte
// (else every character is plain "Irmologion").
inline WorkingText make_text(std::string_view utf8, std::string_view faces = {}) {
  const std::string bytes = cp1251::from_utf8(utf8);
  WorkingText t;
  CharFormat f;
  f.face = face_letters().at('.');
  t.append_bytes(bytes, t.formats().intern(f));
  for (std::size_t i = 0; i < faces.size() && i < bytes.size(); ++i)
    t.set_face(static_cast<int>(i) + 1, 1, face_letters().at(faces[i]));
  return t;
}

inline std::string face_map(const WorkingText& t) {
  std::string s;
  for (int p = 1; p <= t.length(); ++p) {
    char letter = '?';
    for (const auto& [c, face] : face_letters())
      if (face == t.face_at(p)) letter = c;
    s.push_back(letter);
  }
  return s;
}

inline std::string utf8_of(const WorkingText& t) { return cp1251::to_utf8(t.text()); }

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

}  // namespace rubrikon::test
