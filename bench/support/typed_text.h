#pragma once
// Text as a person types it, for the benches that convert real books: every
// word of a document in its modern letters, and such text as the plain
// document a user loads.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rubrikon/context/spelt_out.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/grabber/grab_words.h"
#include "rubrikon/modern_letters.h"
#include "rubrikon/working_text.h"

namespace rubrikon::bench {

// Appends the page bytes of `doc` to `out`, every word in its modern
// letters, until `out` holds `limit` bytes. A character the page has no byte
// for becomes a space, which keeps the words apart. With `spelt`, a word
// under a titla that the title lines abbreviate is typed spelt out, as a
// person types it (its first letter in its case); else in its letters.
inline void append_typed(const WorkingText& doc, std::string& out, std::size_t limit,
                         const context::SpeltOut* spelt = nullptr) {
  std::string word;
  std::vector<bool> titled;
  auto flush = [&] {
    std::string typed;
    if (spelt && std::find(titled.begin(), titled.end(), true) != titled.end()) {
      typed = spelt->key(cp1251::lc(word), titled);
      if (!typed.empty() && cp1251::lower(static_cast<std::uint8_t>(word[0])) != static_cast<std::uint8_t>(word[0]))
        typed[0] = static_cast<char>(cp1251::upper(static_cast<std::uint8_t>(typed[0])));
    }
    out += typed.empty() ? modern_letters(word) : typed;
    word.clear();
    titled.clear();
  };
  for (int p = 1; p <= doc.length() && out.size() < limit; ++p) {
    const std::uint8_t b = doc.at(p);
    if (grabber::is_word_char(b)) {
      word.push_back(static_cast<char>(b));
      titled.push_back(spelt && cp1251::uc(doc.face_at(p)).find("TITLE") != std::string::npos);
      continue;
    }
    flush();
    out.push_back(cp1251::from_unicode(doc.unicode_at(p)) || doc.unicode_at(p) < 0x80 ? static_cast<char>(b) : ' ');
  }
  flush();
}

// Page bytes as a loaded plain-text document: all in one face outside the
// Irmologion family.
inline WorkingText plain_document(std::string_view bytes) {
  WorkingText text;
  CharFormat plain;
  plain.face = "Times New Roman";
  text.append_bytes(bytes, text.formats().intern(plain));
  return text;
}

}  // namespace rubrikon::bench
