#include "rubrikon/accents/auto_accents.h"

#include "accents/word_scan.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/base_index.h"
#include "rubrikon/bases/lookups.h"
#include "rubrikon/file_io.h"

namespace rubrikon {

void auto_accents(WorkingText& text, const PassContext& ctx, AccentStats* stats_out) {
  AccentStats stats;
  const bases::LookupPass pass;  // the bases are examined once per pass, not per word
  const int text_len = text.length();
  // The list is written whole when the stage ends, so that a stage that
  // fails halfway leaves the list of the last run as it was.
  std::string prom;
  accents_detail::WordScan scan(text);
  while (scan.next()) {
    const std::string& word = scan.word();
    const int s = scan.start(), e = scan.end();
    ctx.report(e);
    const bases::AccentHit hit = bases::in_base(ctx.base_dir, word);
    // A position outside the word would accent a letter of some other word;
    // such a line settles nothing, like position 0.
    const bool placed = hit.position >= 1 && hit.position <= static_cast<int>(word.size());
    // An empty type (an answer given with no accent chosen) would name the
    // face "Irmologion " that no font has; it marks nothing, like "none".
    const bool marks = hit.type != "none" && !hit.type.empty();
    if (placed && marks) {
      const std::string face = (hit.position == 1 ? "Irmologion Brth" : "Irmologion ") + hit.type;
      text.set_face(s + hit.position - 1, 1, face);
      ++stats.accented;
    } else if (!placed && word.size() >= 2 && e <= text_len) {
      prom.append(word + " " + std::to_string(s) + "\r\n");
      ++stats.listed;
    }
    if (e >= text_len || ctx.should_stop()) break;
  }
  write_file_atomically(bases::base_path(ctx.base_dir, bases::kAccentUnplaced), prom);
  if (stats_out) *stats_out = stats;
}

}  // namespace rubrikon
