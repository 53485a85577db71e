#pragma once
// The 1 MB document (1,048,576 characters) the editor and preview benches
// work on: the corpus's accented psalter and gospels, repeated up to the
// size; without the corpus, a generated text with a face change every few
// letters stands in. `source` is set to what the text came from.

#include <filesystem>
#include <string>
#include <vector>

#include "rubrikon/document.h"
#include "rubrikon/working_text.h"

namespace rubrikon::bench {

inline constexpr int kSampleLength = 1 << 20;

inline WorkingText sample_document(std::string& source) {
  const std::string corpus = std::string(RUBRIKON_CORPUS_DIR) + "/psalter-gospels.rtf";
  WorkingText out;
  if (std::filesystem::exists(corpus)) {
    source = corpus;
    const WorkingText doc = load_document(corpus);
    // Copy the document's characters with their formats until the size is reached.
    std::vector<FormatId> ids(doc.formats().size());
    for (FormatId i = 0; i < doc.formats().size(); ++i) ids[i] = out.formats().intern(doc.formats().get(i));
    while (out.length() < kSampleLength)
      for (int p = 1; p <= doc.length() && out.length() < kSampleLength; ++p)
        out.append(doc.unicode_at(p), ids[doc.format_id_at(p)]);
    return out;
  }
  source = "generated text";
  const char* faces[] = {"Irmologion", "Irmologion Acute", "Irmologion Breathing", "Irmologion Grave"};
  FormatId ids[4];
  for (int i = 0; i < 4; ++i) {
    CharFormat f;
    f.face = faces[i];
    ids[i] = out.formats().intern(f);
  }
  const std::u32string word = U"\u0431\u043b\u0430\u0436\u0435\u043d\u044a ";
  for (int n = 0; out.length() < kSampleLength; ++n) {
    for (char32_t ch : word) out.append(ch, ids[(n + (ch == U'\u0430')) % 4 == 1 ? 1 : 0]);
    if (n % 12 == 11) {
      out.append(U'\r', ids[0]);
      out.append(U'\n', ids[0]);
    }
  }
  return out;
}

}  // namespace rubrikon::bench
