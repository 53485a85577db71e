#pragma once
// Text as a person types it, for the benches that convert real books: every
// word of a document in its modern letters, and such text as the plain
// document a user loads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rubrikon/cp1251.h"
#include "rubrikon/grabber/grab_words.h"
#include "rubrikon/modern_letters.h"
#include "rubrikon/working_text.h"

namespace rubrikon::bench {

// Appends the page bytes of `doc` to `out`, every word in its modern
// letters, until `out` holds `limit` bytes. A character the page has no byte
// for becomes a space, which keeps the words apart.
inline void append_typed(const WorkingText& doc, std::string& out, std::size_t limit) {
  std::string word;
  auto flush = [&] {
    out += modern_letters(word);
    word.clear();
  };
  for (int p = 1; p <= doc.length() && out.size() < limit; ++p) {
    const std::uint8_t b = doc.at(p);
    if (grabber::is_word_char(b)) {
      word.push_back(static_cast<char>(b));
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
