#pragma once
// A word under a titla read as the word it abbreviates, so that learning
// keys a titled neighbour as the context stage will meet it in a typed text:
// where the title lines leave the typed word spelt out (отца, which the
// Psalter titles Ѻ҆ц҃а̀ but the lines write Ѻ҆тца̀), by that word; where they
// title it again (сына, сн҃а), by the letters of the abbreviation, which the
// stage meets there.
//
// The title lines say how: a whole-word line whose replacement is the word,
// or a line inside words whose replacement holds the titled letter. The
// letters are compared as the title lines key them (iat and є as е, omega and
// omikron as о, оу as у, ꙗ as я, ...), the titled letter must stand where the
// line puts its titled face, and the longest replacement wins (the first line
// of the list among equals). A word with two titlas is spelt out twice.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rubrikon/bases/title_list.h"

namespace rubrikon {
class TitleCopy;
}

namespace rubrikon::context {

class SpeltOut {
 public:
  // `list` must outlive this.
  explicit SpeltOut(const bases::TitleList& list);
  ~SpeltOut();

  // The modern letters (lower case, as context keys are) of the word whose
  // lower-case page bytes are `lower`, `titled` flagging the letters under a
  // titla; empty when no title line abbreviates it so.
  std::string key(std::string_view lower, const std::vector<bool>& titled) const;

  // The key of the titled word as a context neighbour (see above): the
  // spelt-out word of key() where the title lines would leave it spelt out,
  // else empty (the caller keys it by its letters).
  std::string neighbour_key(std::string_view lower, const std::vector<bool>& titled) const;

  bool empty() const { return whole_.empty() && inside_.empty(); }

 private:
  std::unique_ptr<TitleCopy> copy_;
  struct Line {
    std::string word;  // the spelt-out letters, lower case
    int face_at = 0;   // the titled letter in the replacement, from 0
  };
  // By the replacement's letters as compared.
  std::unordered_map<std::string, Line> whole_, inside_;
  std::size_t longest_ = 0;  // of the replacements of inside_
};

}  // namespace rubrikon::context
