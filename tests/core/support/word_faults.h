#pragma once
// What is wrong in a converted word, compared with the edition's form of it:
// the kinds of fault the corpus tests count and show examples of.

#include <set>
#include <string>
#include <vector>

namespace rubrikon::test {

enum FaultKind { kAccent, kIat, kParallel, kBreathing, kHardSign, kInitial, kTitle, kOther, kFaultKinds };
inline constexpr const char* kFaultNames[kFaultKinds] = {
    "accent", "iat", "parallel letter", "breathing", "hard sign or erok", "initial forms", "title", "other"};

// The kinds of fault that make `got` (page bytes, a face per byte) differ
// from `want`; empty when they are equal (faces compared after uc).
//   title: a titla face where the edition has none or the other way round,
//          or, in a word the edition writes under a titla (`titled`), any
//          difference of letters: the abbreviation itself is wrong;
//   hard sign or erok: a final ъ too many or too few, an erok face;
//   initial forms: the first letter is or should be о, є, ѹ, ꙗ in their
//          special form.
std::set<FaultKind> word_faults(const std::string& got, const std::vector<std::string>& got_faces,
                                const std::string& want, const std::vector<std::string>& want_faces,
                                bool titled = false);

}  // namespace rubrikon::test
