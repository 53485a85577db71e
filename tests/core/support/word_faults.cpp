#include "core/support/word_faults.h"

#include <string_view>

#include "rubrikon/cp1251.h"
#include "rubrikon/grabber/grab_words.h"

namespace rubrikon::test {

namespace {

struct FaceParts {
  grabber::FaceAccent accent;
  bool breathing, erok, titla;
  std::string rest;  // a face of none of these kinds
};

FaceParts parts_of(const std::string& face) {
  const std::string upper = cp1251::uc(face);
  const grabber::FaceAccent a = grabber::face_accent(face);
  FaceParts p{grabber::plain_accent(a),
              grabber::joins_breathing(a) || upper == "IRMOLOGION BREATHING",
              upper == "IRMOLOGION EROK",
              upper.find("TITLE") != std::string::npos,
              {}};
  if (a == grabber::FaceAccent::None && !p.breathing && !p.erok && !p.titla && upper != "IRMOLOGION") p.rest = upper;
  return p;
}

bool one_of(std::uint8_t b, std::string_view set) { return set.find(static_cast<char>(b)) != std::string_view::npos; }

}  // namespace

std::set<FaultKind> word_faults(const std::string& got, const std::vector<std::string>& got_faces,
                                const std::string& want, const std::vector<std::string>& want_faces, bool titled) {
  std::set<FaultKind> k;
  std::string g = got, w = want;
  std::vector<std::string> gf = got_faces, wf = want_faces;
  if (g.size() != w.size()) {
    // A final ъ too many or too few.
    auto& longer = g.size() > w.size() ? g : w;
    auto& longer_faces = g.size() > w.size() ? gf : wf;
    const std::string& shorter = g.size() > w.size() ? w : g;
    if (longer.size() == shorter.size() + 1 && longer.back() == '\xFA' &&
        (shorter.empty() || shorter.back() != '\xFA')) {
      longer.pop_back();
      longer_faces.pop_back();
      k.insert(kHardSign);
    } else {
      return {titled ? kTitle : kOther};
    }
  }
  for (std::size_t i = 0; i < g.size(); ++i) {
    const auto a = static_cast<std::uint8_t>(g[i]), b = static_cast<std::uint8_t>(w[i]);
    if (a != b) {
      if (i == 0 && (one_of(a, "oOeEuUzZ") || one_of(b, "oOeEuUzZ")))
        k.insert(kInitial);
      else if (one_of(a, "fFvVwWsS") || one_of(b, "fFvVwWsS"))
        k.insert(kParallel);
      else if (one_of(a, "\xFD\xDD") || one_of(b, "\xFD\xDD"))
        k.insert(kIat);
      else
        k.insert(titled ? kTitle : kOther);
    }
    const FaceParts x = parts_of(gf[i]), y = parts_of(wf[i]);
    if (x.accent != y.accent) k.insert(kAccent);
    if (x.breathing != y.breathing) k.insert(kBreathing);
    if (x.erok != y.erok) k.insert(kHardSign);
    if (x.titla != y.titla) k.insert(kTitle);
    if (x.rest != y.rest) k.insert(kOther);
  }
  return k;
}

}  // namespace rubrikon::test
